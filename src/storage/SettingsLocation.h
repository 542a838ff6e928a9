#pragma once

#include <QString>

// Where trelvy.ini lives: beside the executable when one is there (portable use), otherwise in
// the user's configuration folder, since an installed program's folder is not writable.
QString settingsFilePath(const QString& executableDir);

// The folder of the running executable, asked of the system: known before, and without, any
// application object.
QString executableFolder();
