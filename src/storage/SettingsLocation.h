#pragma once

#include <QByteArray>
#include <QString>

// Where trelvy.ini lives: beside the executable when one is there that the user can trust
// (portable use), otherwise in the user's configuration folder, since an installed program's
// folder is not writable. An empty executableDir (the folder could not be found) means the
// user's configuration folder: never the working folder.
QString settingsFilePath(const QString& executableDir);

// Whether trelvy.ini is there but cannot be read. A missing file is no fault: it is the first
// run's empty settings.
bool settingsFileUnreadable(const QString& path);

// The user's home folder: HOME, or the user database's entry when HOME is unset or empty.
QString homeFolder();

// The folder of the running executable, asked of the system: known before, and without, any
// application object. Empty when it cannot be found.
QString executableFolder();

// Records the program's argv[0], which tells the executable's folder where /proc cannot.
void setProgramName(const char* argv0);

// executableFolder with its sources given: the kernel's link to the running program, else
// argv[0] when it names a path (absolute, or with a '/', from the working folder the program
// was started in), else argv[0] looked up in the absolute folders of pathVariable.
QString executableFolderFrom(const QString& procSelfExe, const QByteArray& argv0,
                             const QByteArray& pathVariable);
