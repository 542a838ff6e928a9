#include "storage/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

QString SettingsFilePath(const QString& executableDir) {
    const QString portable = QDir(executableDir).filePath(QStringLiteral("trelvy.ini"));
    if (QFileInfo(portable).isFile())
        return portable;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("trelvy/trelvy.ini"));
}
