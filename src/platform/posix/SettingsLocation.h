#pragma once

#include "core/Text.h"

#include <string_view>

// Where trelvy.ini lives. Paths are the system's bytes.
namespace platform::posix {

// Beside the executable when one is there that the user can trust (portable use), otherwise in
// the user's configuration folder, since an installed program's folder is not writable. An
// empty executableDir (the folder could not be found) means the user's configuration folder:
// never the working folder.
core::Path settingsFilePath(const core::Path& executableDir);

// The user's home folder: HOME, or the user database's entry when HOME is unset or empty.
core::Path homeFolder();

// The folder of the running executable, asked of the system: known before, and without, any
// toolkit. argv0 (the program's argv[0], or null) tells it where /proc cannot. Empty when it
// cannot be found.
core::Path executableFolder(const char* argv0);

// executableFolder with its sources given: the kernel's link to the running program, else
// argv[0] when it names a path (absolute, or with a '/', from the working folder the program
// was started in), else argv[0] looked up in the absolute folders of pathVariable.
core::Path executableFolderFrom(const core::Path& procSelfExe, std::string_view argv0,
                                std::string_view pathVariable);

} // namespace platform::posix
