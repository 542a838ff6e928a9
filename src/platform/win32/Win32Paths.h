#pragma once

#include "core/Text.h"

#include <functional>
#include <optional>

namespace platform::win32 {

// The folder of the running program's executable, whatever the working folder is.
core::Path executableFolder();

// trelvy.ini: beside the executable when a trelvy.ini is there, or when that folder takes new
// files (the installer's folder, an unpacked zip); otherwise, as for a program in
// C:\Program Files, in the user's own folder for the program (userSettingsFolder), which the
// first write makes. The executable's folder when neither can be told.
core::Path settingsFilePath();
core::Path settingsFilePath(const core::Path& programFolder,
                            const std::function<std::optional<core::Path>()>& userFolder);

// %APPDATA%\Marovin For WWWC: the user's roaming application data, as the system names it.
std::optional<core::Path> userSettingsFolder();

// %LOCALAPPDATA%\Marovin For WWWC: the user's data of this machine alone, which no other user
// can write.
std::optional<core::Path> userLocalFolder();

// The running program's executable, its whole path.
core::Path executablePath();

// Whether a new file can be made in folder, found by making one (and it goes again at once):
// the folder's read-only attribute says nothing about that on Windows, and only the system
// knows what its access rules grant this user.
bool folderTakesNewFiles(const core::Path& folder);

// The ordinary file that a path stored in trelvy.ini names, as a directory lookup finds it:
// nothing for a folder, a hidden or system file, a name with wildcards, or nothing there.
std::optional<core::Path> findOrdinaryFile(core::TextView stored);

} // namespace platform::win32
