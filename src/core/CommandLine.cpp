#include "core/CommandLine.h"

#include "core/CodePage.h"

#include <algorithm>

namespace core {

namespace {

// Where "/r" stands as a word of its own in text from from on, or npos: a profile's name may
// hold "/r" inside a word ("/p a/rb", "/p x /root").
std::size_t restartWord(TextView text, std::size_t from = 0) {
    for (std::size_t at = text.find(u"/r", from); at != TextView::npos;
         at = text.find(u"/r", at + 1)) {
        const bool before = at == 0 || text[at - 1] == u' ';
        const bool after = at + 2 == text.size() || text[at + 2] == u' ';
        if (before && after)
            return at;
    }
    return TextView::npos;
}

// Whether the line is "--tray" with at most "/s" (any case) beside it, in any order: any other
// word keeps the switch's grammar, so that a profile named --tray is reached with /p --tray.
bool isTrayLine(TextView line, const TextCase& textCase) {
    bool tray = false;
    std::size_t from = 0;
    while (from <= line.size()) {
        std::size_t end = line.find(u' ', from);
        if (end == TextView::npos)
            end = line.size();
        const TextView word = line.substr(from, end - from);
        if (word == u"--tray" && !tray)
            tray = true;
        else if (toLower(word, textCase) != u"/s")
            return false;
        from = end + 1;
    }
    return tray;
}

} // namespace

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
    if (isTrayLine(commandLine, textCase)) {
        parsed.tray = true;
        parsed.silent = toLower(commandLine, textCase).find(u"/s") != Text::npos;
        return parsed;
    }

    const Text lower = toLower(commandLine, textCase);
    parsed.silent = lower.find(u"/s") != Text::npos;
    const std::size_t at = lower.find(u"/p");
    parsed.restart = restartWord(lower) != Text::npos;
    if (at == Text::npos)
        return parsed;
    // "/p" and exactly one separator character, whatever it is, are skipped.
    const TextView rest = at + 3 < lower.size() ? TextView(lower).substr(at + 3) : TextView();
    // The name ends where " /s" or a word "/r" begins, whichever comes first.
    std::size_t end = rest.find(u" /s");
    const std::size_t restart = restartWord(rest, 1);
    if (restart != TextView::npos && rest[restart - 1] == u' ' && restart - 1 < end)
        end = restart - 1;
    parsed.profile = Text(end == TextView::npos ? rest : rest.substr(0, end));
    const TextView name = trimmed(parsed.profile);
    parsed.profileNameMissing = name.empty() || name == u"/s" || name == u"/r";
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
