#pragma once

#include "core/CodePage.h"
#include "core/CommandLine.h"
#include "core/IniView.h"
#include "core/ProxyKeys.h"
#include "core/Text.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

// The options for shells and scripts (--list, --current, --help, --version). None needs a
// display, shows a window, looks for WWWC or writes a file.
namespace core {

// --current: the first profile, in list order, whose seven proxy values equal wwwc.ini's PROXY
// section as the switch would write them (each key compared as a read hands it over, a missing
// key equal to an empty value). Status 0 and the name; 1 and nothing when none matches; 2 and a
// message when no wwwc.ini path is set or the file cannot be read.
struct CurrentProfile {
    int status = 1;
    Text name;
    Text error;
    // Status 0: the profile's index in the list.
    int index = -1;
};
CurrentProfile currentProfile(const IniView& settings, const CodePage& wwwcCodePage,
                              const std::function<std::optional<Path>(TextView)>& findWwwcIni);

// WWWC's proxy settings as WWWC reads them: the seven values of wwwc.ini's PROXY section in
// WWWC's code page, as text (a missing key at its row's default). wwwcIniPath is the path
// trelvy.ini stores. Status 0 and the values; 2 and a message, the switch's for a missing
// wwwc.ini, when no path is set or the file cannot be read.
struct CurrentValues {
    int status = 2;
    std::array<Text, proxyKeys.size()> values;
    Text error;
};
CurrentValues currentValues(IniStore& store, TextView wwwcIniPath, const CodePage& wwwcCodePage,
                            const std::function<std::optional<Path>(TextView)>& findWwwcIni);

// What --help says that differs from one build to the other: the line under /p on what a /p
// run shows, and the closing lines on what a run without /p needs or does. Each front end
// hands in its own (the texts are the string table's).
struct UsageFacts {
    TextView switchRun;
    TextView closing;
};
Text usageText(const UsageFacts& facts);

// What an option prints and its exit status: out goes to standard output as it is (in the
// terminal's code page), error is a message for standard error. --list and --current end with
// status 2 and a message, printing nothing, when trelvy.ini is there but cannot be read.
struct ShellAnswer {
    int status = 0;
    Bytes out;
    Text error;
};
struct ShellContext {
    const IniView& settings;
    const CodePage& wwwcCodePage;
    // The code page of the terminal that reads the answer.
    const CodePage& terminal;
    std::function<std::optional<Path>(TextView)> findWwwcIni;
    std::string_view version;
    UsageFacts usage;
    // --add-current's name (CommandLine::newProfile).
    TextView newProfile;
};
ShellAnswer answerShellOption(CommandLine::Option option, const ShellContext& context);

} // namespace core
