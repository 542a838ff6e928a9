#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Text.h"

#include <system_error>

// The icon's entry in the desktop's autostart folder (the freedesktop.org autostart rule):
// $XDG_CONFIG_HOME/autostart/trelvy.desktop, ~/.config/autostart when XDG_CONFIG_HOME is unset
// or relative.
namespace platform::posix {

core::Path autostartFilePath();

// Whether the file at path is there and is one this program wrote. A link planted there by
// someone else counts as not there.
bool autostartEntryPresent(core::FileSystem& files, const core::Path& path);

// Writes the entry (a missing folder made for the user only; the file replaced in one step and
// readable by everybody, as the desktop's own entries are), or removes it when it is ours; a
// file of anyone else's making at the name is left alone. The system's reason on failure.
std::error_code setAutostartEntry(core::FileSystem& files, core::Clock& clock,
                                  const core::Path& path, bool present);

} // namespace platform::posix
