#pragma once

#include "platform/posix/WineFiles.h"

#include <string>

namespace platform::posix {

// Starts the Win32 program that start describes again under Wine: `wine` (the first one on
// PATH, as the user's own shell would start it) with the same command line, in the same working
// folder and prefix (WINEPREFIX as the program had it, or unset), with this process's other
// variables. It runs detached from this process, in a session of its own, its standard streams
// on /dev/null and none of this process's files open; nothing goes through a shell. false when
// no wine was found or it could not be run.
bool startWineProgram(const WineStart& start);

} // namespace platform::posix
