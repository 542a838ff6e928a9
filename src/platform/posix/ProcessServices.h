#pragma once

#include "core/CodePage.h"
#include "core/IniStore.h"

#include <string>
#include <string_view>

// What the Qt front end's windows share for the life of the process: one INI store over the
// system's files and the steady clock, and the code pages opened once. A toolkit-free run makes
// its own (cli/main.cpp); like the converters themselves, these serve one thread.
namespace platform::posix {

// The process's store. It waits the store's own 8 seconds for a lock.
core::IniStore& processIniStore();

// The code page of a codeset, as codePage() makes it, opened once for the life of the process.
const core::CodePage& codePageOf(const std::string& codeset);

// trelvy.ini's code page, the terminal's too: that of localeCodeset(), unless a test fixed
// another.
std::string ownCodeset();
const core::CodePage& ownCodePage();

// wwwc.ini's: that of wwwcCodeset(), unless a test fixed another.
std::string wwwcCodesetInUse();
const core::CodePage& wwwcCodePage();

// Make a code page a fixed codeset ("CP932", "EUC-JP", "UTF-8"...) until called again with an
// empty name, which goes back to the environment's.
void setOwnCodesetForTesting(std::string_view codeset);
void setWwwcCodesetForTesting(std::string_view codeset);

} // namespace platform::posix
