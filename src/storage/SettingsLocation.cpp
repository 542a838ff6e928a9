#include "storage/SettingsLocation.h"
#include "ini/IniFile.h"
#include "platform/posix/SettingsLocation.h"

#include <QFile>

namespace {

core::Path pathOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString textOf(const core::Path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

QString settingsFilePath(const QString& executableDir) {
    return textOf(posix::settingsFilePath(pathOf(executableDir)));
}

bool settingsFileUnreadable(const QString& path) {
    return platform::iniFileState(path) == platform::IniFileState::Unreadable;
}

QString executableFolder(const char* argv0) {
    return textOf(posix::executableFolder(argv0));
}
