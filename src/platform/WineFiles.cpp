#include "platform/WineFiles.h"

#include "ini/AnsiCodePage.h"
#include "platform/AsciiCase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A file's identity: two paths with the same one name the same file, links and case aside.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// The names in a folder that equal name ignoring ASCII case; nothing when it cannot be read.
std::optional<QStringList> namesIgnoringCase(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList found;
    while (const dirent* entry = ::readdir(dir)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (equalsIgnoringAsciiCase(entryName, name))
            found.append(entryName);
    }
    ::closedir(dir);
    return found;
}

// A Unix folder under base reached through Windows path components, each found the way Wine
// finds it: as written, else the one name that differs only in ASCII case.
std::optional<QString> followIgnoringCase(QString base, const QStringList& components) {
    for (const QString& component : components) {
        const QString exact = base + QLatin1Char('/') + component;
        if (QFileInfo::exists(exact)) {
            base = exact;
            continue;
        }
        const auto names = namesIgnoringCase(base, component);
        if (!names || names->size() != 1)
            return std::nullopt;
        base += QLatin1Char('/') + names->first();
    }
    return base;
}

// The entries of a /proc file: NUL-separated words.
std::optional<QList<QByteArray>> procWords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content.split('\0');
}

// The Unix folder of the program that Wine was given as program, in the prefix.
std::optional<QString> programFolder(const QString& program, const QString& prefix) {
    if (program.startsWith(QLatin1Char('/')))
        return QFileInfo(program).absolutePath();
    QString windows = program;
    // The Win32 name space's own prefixes before a drive letter.
    for (const QString& lead : {QStringLiteral("\\\\?\\"), QStringLiteral("\\??\\")}) {
        if (windows.startsWith(lead))
            windows = windows.mid(lead.size());
    }
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Only a full path with a drive letter can be followed: a relative one depends on the
    // program's current folder, a network one on a server.
    if (windows.size() < 3 || windows[1] != QLatin1Char(':') || windows[2] != QLatin1Char('\\') ||
        !windows[0].isLetter() || windows[0].unicode() > 0x7f)
        return std::nullopt;
    const QString drive =
        prefix + QStringLiteral("/dosdevices/") + windows[0].toLower() + QLatin1Char(':');
    QStringList components;
    const QStringList parts = windows.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == QLatin1String("."))
            continue;
        if (parts[i] == QLatin1String("..")) {
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(parts[i]);
    }
    return followIgnoringCase(drive, components);
}

// A Windows path with a drive letter (C:\Program Files\WWWC\wwwc.ini, as a settings file
// brought from Windows keeps it) as the Unix path that it names in the user's own Wine prefix
// ($WINEPREFIX, else ~/.wine).
std::optional<QString> inOwnPrefix(QString windowsPath) {
    // Shift_JIS as glibc reads it takes the bytes of \ and ~ for the yen sign and the overline;
    // in a path written on Windows they are the separator and the tilde of a short name.
    for (const auto& [shown, ascii] :
         {std::pair{QChar(0x00A5), '\\'}, std::pair{QChar(0x203E), '~'}}) {
        if (windowsPath.contains(shown) && toAnsi(QString(shown)) == QByteArray(1, ascii))
            windowsPath.replace(shown, QLatin1Char(ascii));
    }
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::home().filePath(QStringLiteral(".wine"));
    // Wine itself refuses a relative prefix.
    if (!QDir::isAbsolutePath(prefix))
        return std::nullopt;
    const auto folder = programFolder(windowsPath, QDir::cleanPath(prefix));
    QString name = windowsPath;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    if (!folder || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return *folder + QLatin1Char('/') + name;
}

} // namespace

QString findFileIgnoringCase(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    if (!path.startsWith(QLatin1Char('/'))) {
        if (const auto unixPath = inOwnPrefix(path))
            return findFileIgnoringCase(*unixPath);
    }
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

Writes wineProgramWrites(qint64 pid, const QString& executable, const QString& settingsName,
                         const QString& target, const QString& procRoot) {
    const auto targetIdentity = identityOf(target);
    if (pid <= 0 || !targetIdentity)
        return Writes::Unknown;
    const QString process = procRoot + QLatin1Char('/') + QString::number(pid);
    // Another user's Wine has a prefix and a home of its own, which this user cannot follow.
    struct stat owner {};
    if (::stat(QFile::encodeName(process).constData(), &owner) != 0 || owner.st_uid != ::geteuid())
        return Writes::Unknown;
    const auto arguments = procWords(process + QStringLiteral("/cmdline"));
    const auto environment = procWords(process + QStringLiteral("/environ"));
    if (!arguments || !environment || arguments->isEmpty())
        return Writes::Unknown;
    // Wine puts the program as it was given in place of its own command line.
    const QString program = QFile::decodeName(arguments->first());
    const qsizetype slash =
        std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    const QString name = program.mid(slash + 1);
    // A window that names another process (a client of another host, or a pid since reused).
    if (!equalsIgnoringAsciiCase(name, executable) &&
        !equalsIgnoringAsciiCase(name + QStringLiteral(".exe"), executable))
        return Writes::Unknown;

    QString prefix;
    QString home;
    for (const QByteArray& entry : *environment) {
        if (entry.startsWith("WINEPREFIX="))
            prefix = QFile::decodeName(entry.mid(11));
        else if (entry.startsWith("HOME="))
            home = QFile::decodeName(entry.mid(5));
    }
    if (prefix.isEmpty() && QDir::isAbsolutePath(home))
        prefix = home + QStringLiteral("/.wine");
    // Wine itself refuses a relative prefix.
    if (!QDir::isAbsolutePath(prefix))
        return Writes::Unknown;
    const auto folder = programFolder(program, QDir::cleanPath(prefix));
    if (!folder)
        return Writes::Unknown;
    const auto names = namesIgnoringCase(*folder, settingsName);
    if (!names)
        return Writes::Unknown;
    for (const QString& file : *names) {
        if (identityOf(*folder + QLatin1Char('/') + file) == targetIdentity)
            return Writes::Yes;
    }
    return Writes::No;
}

} // namespace platform
