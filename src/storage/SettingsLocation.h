#pragma once

#include <QString>

// Where trelvy.ini lives, for the Qt front end; platform/posix/SettingsLocation.h tells how it
// is found.

// Beside the executable when a trusted one is there, else in the user's configuration folder:
// see posix::settingsFilePath.
QString settingsFilePath(const QString& executableDir);

// Whether trelvy.ini is there but cannot be read. A missing file is no fault: it is the first
// run's empty settings.
bool settingsFileUnreadable(const QString& path);

// The folder of the running executable, asked of the system, with the program's argv[0] (or
// null) for where /proc cannot tell. Empty when it cannot be found.
QString executableFolder(const char* argv0);
