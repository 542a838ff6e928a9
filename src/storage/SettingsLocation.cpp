#include "storage/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString settingsFilePath(const QString& executableDir) {
    const QString portable = QDir(executableDir).filePath(QStringLiteral("trelvy.ini"));
    if (QFileInfo(portable).isFile())
        return portable;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("trelvy/trelvy.ini"));
}

QString executableFolder() {
    // The link the kernel keeps to the running program, resolved as the toolkit resolves it.
    const QFileInfo link(QStringLiteral("/proc/self/exe"));
    if (link.isSymLink())
        return QFileInfo(link.canonicalFilePath()).path();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}
