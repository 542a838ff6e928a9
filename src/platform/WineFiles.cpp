#include "platform/WineFiles.h"

#include "platform/AsciiCase.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace platform {

namespace {

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString findFileIgnoringCase(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QString name = info.fileName();
    if (name.isEmpty())
        return {};
    // The folder as the user wrote it, so that the path stays recognisable.
    const QString folder = path.chopped(name.size());
    QString found;
    QDirIterator entries(info.path(), QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (!equalsIgnoringAsciiCase(entry, name))
            continue;
        // Two names that differ only in case: Windows could not have made them, and which one
        // WWWC uses cannot be told.
        if (!found.isEmpty())
            return {};
        found = folder + entry;
    }
    return found;
}

QString chooserStartFolder(const QString& currentPath) {
    if (!currentPath.isEmpty()) {
        const QString folder = QFileInfo(currentPath).absolutePath();
        if (isFolder(folder))
            return folder;
    }
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    // Wine itself refuses a relative prefix.
    if (QDir::isAbsolutePath(prefix) && isFolder(QDir(prefix).filePath(QStringLiteral("drive_c"))))
        return QDir(prefix).filePath(QStringLiteral("drive_c"));
    const QString standard = QDir::home().filePath(QStringLiteral(".wine/drive_c"));
    if (isFolder(standard))
        return standard;
    return QDir::homePath();
}

} // namespace platform
