#include "storage/SettingsLocation.h"
#include "ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray g_programName;

// Of the user running the program, or of root.
bool ownedByTrusted(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Nobody but its owner may change it: no group or other write bit (a sticky world-writable
// folder lets everybody add files, and so counts as writable too).
bool trustedAndClosed(const QString& path, bool wantFolder) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (wantFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    return ownedByTrusted(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The trelvy.ini beside the executable, when one is there that nobody but the user (or root)
// could have put there or changed: anyone else's file would decide where our writes go.
QString trustedPortableFile(const QString& executableDir) {
    if (executableDir.isEmpty())
        return {};
    const QString portable = QDir(executableDir).filePath(QStringLiteral("trelvy.ini"));
    struct stat link {};
    if (::lstat(QFile::encodeName(portable).constData(), &link) != 0)
        return {};
    QString real = portable;
    if (S_ISLNK(link.st_mode)) {
        real = QFileInfo(portable).canonicalFilePath();
        if (!ownedByTrusted(link) || real.isEmpty())
            return {};
    }
    if (!trustedAndClosed(real, false) || !trustedAndClosed(QFileInfo(real).absolutePath(), true) ||
        !trustedAndClosed(QFileInfo(portable).absolutePath(), true))
        return {};
    return portable;
}

// The folder of an executable file, its links resolved; empty when there is none.
QString folderOfProgram(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return {};
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QString() : QFileInfo(real).path();
}

} // namespace

QString homeFolder() {
    if (!qEnvironmentVariable("HOME").isEmpty())
        return QDir::homePath();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 4096));
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
            return QDir::cleanPath(QFile::decodeName(found->pw_dir));
        return QDir::rootPath(); // no home anywhere: as the toolkit would have it
    }
}

QString settingsFilePath(const QString& executableDir) {
    const QString portable = trustedPortableFile(executableDir);
    if (!portable.isEmpty())
        return portable;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = homeFolder() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("trelvy/trelvy.ini"));
}

bool settingsFileUnreadable(const QString& path) {
    return platform::iniFileState(path) == platform::IniFileState::Unreadable;
}

void setProgramName(const char* argv0) {
    g_programName = argv0 ? QByteArray(argv0) : QByteArray();
}

QString executableFolderFrom(const QString& procSelfExe, const QByteArray& argv0,
                             const QByteArray& pathVariable) {
    // The link the kernel keeps to the running program.
    const QFileInfo link(procSelfExe);
    if (link.isSymLink()) {
        const QString real = link.canonicalFilePath();
        if (!real.isEmpty())
            return QFileInfo(real).path();
    }
    if (argv0.isEmpty())
        return {};
    const QString name = QFile::decodeName(argv0);
    if (argv0.contains('/'))
        return folderOfProgram(QDir::isAbsolutePath(name) ? name : QDir::current().filePath(name));
    // A bare name was found through PATH; only its absolute folders count, since an empty or
    // relative one would stand for the working folder.
    for (const QByteArray& folder : pathVariable.split(':')) {
        if (!folder.startsWith('/'))
            continue;
        const QString found = folderOfProgram(QFile::decodeName(folder) + QLatin1Char('/') + name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString executableFolder() {
    return executableFolderFrom(QStringLiteral("/proc/self/exe"), g_programName, qgetenv("PATH"));
}
