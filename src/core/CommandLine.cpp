#include "core/CommandLine.h"

#include "core/CodePage.h"

#include <algorithm>

namespace core {

CommandLine parseCommandLine(TextView commandLine, const TextCase& textCase) {
    CommandLine parsed;
    if (commandLine == u"--help" || commandLine == u"-h")
        parsed.option = CommandLine::Option::Help;
    else if (commandLine == u"--version")
        parsed.option = CommandLine::Option::Version;
    else if (commandLine == u"--list")
        parsed.option = CommandLine::Option::List;
    else if (commandLine == u"--current")
        parsed.option = CommandLine::Option::Current;
    // The name runs to the end of the line, blanks and slashes included, as a /p name does.
    constexpr TextView addCurrent = u"--add-current ";
    if (commandLine == addCurrent.substr(0, addCurrent.size() - 1) ||
        commandLine.starts_with(addCurrent)) {
        parsed.option = CommandLine::Option::AddCurrent;
        parsed.newProfile =
            Text(commandLine.substr(std::min(commandLine.size(), addCurrent.size())));
    }
    if (parsed.option != CommandLine::Option::None)
        return parsed;

    const Text lower = toLower(commandLine, textCase);
    parsed.silent = lower.find(u"/s") != Text::npos;
    const std::size_t at = lower.find(u"/p");
    if (at == Text::npos)
        return parsed;
    // "/p" and exactly one separator character, whatever it is, are skipped.
    const TextView rest = at + 3 < lower.size() ? TextView(lower).substr(at + 3) : TextView();
    const std::size_t silent = rest.find(u" /s");
    parsed.profile = Text(silent == TextView::npos ? rest : rest.substr(0, silent));
    const TextView name = trimmed(parsed.profile);
    parsed.profileNameMissing = name.empty() || name == u"/s";
    return parsed;
}

int findProfile(const std::vector<Text>& names, TextView text, const TextCase& textCase) {
    return findProfile(
        static_cast<int>(names.size()) - 1,
        [&names](int i) { return names[static_cast<std::size_t>(i)]; }, text, textCase);
}

int findProfile(int last, const std::function<Text(int)>& name, TextView text,
                const TextCase& textCase) {
    for (int i = 0; i <= last; ++i) {
        if (startsWithIgnoringCase(CodePage::readable(name(i)), text, textCase))
            return i;
    }
    return -1;
}

} // namespace core
