#pragma once

#include "core/CodePage.h"

#include <vector>

namespace platform::posix {

// The command line and standard error speak the locale's codeset, trelvy.ini's code page: a
// profile name typed in an EUC-JP terminal arrives as EUC-JP bytes.

// The program's arguments after its own name, decoded from the code page; bytes that do not
// decode are kept as escapes, so that a name matches the same bytes read from trelvy.ini.
std::vector<core::Text> commandLineArguments(int argc, char** argv, const core::CodePage& codePage);

// Writes text and a line break to standard error in the code page.
void writeStandardError(core::TextView text, const core::CodePage& codePage);

} // namespace platform::posix
