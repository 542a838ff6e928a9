#pragma once

#include "core/Text.h"
#include "core/TextCase.h"

#include <functional>
#include <vector>

namespace core {

// The program's command line, read once. Options for shells and scripts count only as the
// whole command line, so that every other line keeps the switch's grammar (a profile named
// --help is still reached with /p --help). Otherwise the line is taken in lower case: "/s"
// anywhere means silent, "/r" as a word of its own (between blanks or the line's ends) asks for
// the WWWCs closed for the switch to be started again, and "/p" starts the profile name after
// one separator character of any kind, running to the first " /s", the first " /r" that is a
// word, or the end.
struct CommandLine {
    enum class Option { None, Help, Version, List, Current, AddCurrent };

    Option option = Option::None;
    // --add-current's profile name, as given (everything after the option and one blank).
    Text newProfile;
    bool silent = false;
    bool restart = false;
    // --tray: the notification-area icon; the whole line, with /s beside it or not.
    bool tray = false;
    // The profile name as given, in lower case; empty without /p.
    Text profile;
    // "/p" with nothing after it but blanks or "/s": a mistake of the caller.
    bool profileNameMissing = false;

    bool switchRequested() const { return !profile.empty(); }
};

// commandLine is the program's arguments joined with single blanks.
CommandLine parseCommandLine(TextView commandLine, const TextCase& textCase);

// The index of the first name that begins with text, ignoring case and the invisible marks of a
// CP932 run (CodePage::readable), from the top; -1 if none.
int findProfile(const std::vector<Text>& names, TextView text, const TextCase& textCase);
// The same over the names 0 to last that name(i) gives one at a time, none of them kept: a long
// list is never held whole.
int findProfile(int last, const std::function<Text(int)>& name, TextView text,
                const TextCase& textCase);

} // namespace core
