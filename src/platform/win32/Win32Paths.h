#pragma once

#include "core/Text.h"

#include <optional>

namespace win32 {

// The folder of the running program's executable, whatever the working folder is.
core::Path executableFolder();

// trelvy.ini: beside the executable, where the program was first meant to keep it.
core::Path settingsFilePath();

// The ordinary file that a path stored in trelvy.ini names, as a directory lookup finds it:
// nothing for a folder, a hidden or system file, a name with wildcards, or nothing there.
std::optional<core::Path> findOrdinaryFile(core::TextView stored);

} // namespace win32
