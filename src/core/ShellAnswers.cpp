#include "core/ShellAnswers.h"

#include "core/IniLayout.h"
#include "core/PathText.h"
#include "core/ProfileList.h"
#include "core/StringTable.h"
#include "core/Target.h"

#include <array>

namespace core {

namespace {

// The keys in the order they are compared: the server first, since it tells most profiles apart
// and the comparison stops at the first difference.
constexpr std::array<std::size_t, proxyKeys.size()> comparisonOrder = [] {
    std::array<std::size_t, proxyKeys.size()> order{serverKey};
    std::size_t n = 1;
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        if (k != serverKey)
            order[n++] = k;
    }
    return order;
}();

Text joined(TextView first, TextView second) {
    Text text(first);
    text.append(strings::CrLf);
    text.append(second);
    return text;
}

} // namespace

Text usageText(const UsageFacts& facts) {
    Text text(strings::Str6001);
    text.append(facts.switchRun);
    text.append(strings::Str6001Options);
    text.append(facts.closing);
    return text;
}

CurrentProfile currentProfile(const IniView& settings, const CodePage& wwwcCodePage,
                              const std::function<std::optional<Path>(TextView)>& findWwwcIni) {
    const Text stored = settings.readText(iniLayout::profile, iniLayout::wwwcIni);
    if (stored.empty())
        return {2, {}, Text(strings::Str3002)};
    // The file the switch writes, found as the switch finds it; a file we cannot read would
    // compare as empty.
    const std::optional<Path> path = findWwwcIni(stored);
    if (!path)
        return {2, {}, joined(strings::Str3001, strings::Str3002)};
    IniStore& store = settings.store();
    if (store.fileState(*path) != IniFileState::Readable)
        return {2, {}, joined(strings::Str6002, pathText(*path))};

    // Both sides as the switch would write them: wwwc.ini's bytes as a read hands them over,
    // against each profile's values in WWWC's code page, cut as a read would cut them.
    const IniView wwwcIni(store, *path, wwwcCodePage);
    std::array<Bytes, proxyKeys.size()> proxy;
    for (std::size_t k = 0; k < proxyKeys.size(); ++k)
        proxy[k] = wwwcIni.read(wwwc.section, proxyKeys[k].key, {});

    const bool sameCodePage = settings.codePage().name() == wwwcCodePage.name();
    const auto asWritten = [&](const Bytes& value) -> std::optional<Bytes> {
        if (sameCodePage)
            return value;
        std::optional<Bytes> bytes = wwwcCodePage.encode(settings.codePage().decode(value));
        if (bytes && bytes->size() > IniView::maxValueBytes)
            *bytes = wwwcCodePage.truncate(*bytes, IniView::maxValueBytes);
        return bytes;
    };

    // A read per key and profile over the whole list: trelvy.ini is looked at once, not per read.
    const IniReadScope scope(store);
    const int last = lastProfileIndex(settings);
    for (int i = 0; i <= last; ++i) {
        const Bytes section = profileSection(i);
        std::size_t n = 0;
        // A value that WWWC's code page cannot hold is never the one in wwwc.ini.
        while (n < comparisonOrder.size()) {
            const std::size_t k = comparisonOrder[n];
            if (asWritten(settings.read(section, proxyKeys[k].key, {})) != proxy[k])
                break;
            ++n;
        }
        if (n == comparisonOrder.size())
            return {0, settings.readText(iniLayout::profile, section), {}};
    }
    return {};
}

ShellAnswer answerShellOption(CommandLine::Option option, const ShellContext& context) {
    using Option = CommandLine::Option;
    ShellAnswer answer;
    const IniView& settings = context.settings;
    // Profiles read from a file we cannot read would be an empty list, not the user's.
    if ((option == Option::List || option == Option::Current) &&
        settings.store().fileState(settings.path()) == IniFileState::Unreadable)
        return {2, {}, joined(strings::Str6003, pathText(settings.path()))};
    switch (option) {
    case Option::None:
        break;
    case Option::Help:
        answer.out = context.terminal.encodeForDisplay(usageText(context.usage));
        break;
    case Option::Version:
        answer.out = "trelvy " + Bytes(context.version) + '\n';
        break;
    case Option::List:
        for (const Bytes& name : profileNames(settings)) {
            answer.out += context.terminal.encodeForDisplay(settings.codePage().decode(name));
            answer.out += '\n';
        }
        break;
    case Option::Current: {
        const CurrentProfile current =
            currentProfile(settings, context.wwwcCodePage, context.findWwwcIni);
        answer.status = current.status;
        answer.error = current.error;
        if (current.status == 0)
            answer.out = context.terminal.encodeForDisplay(current.name) + '\n';
        break;
    }
    }
    return answer;
}

} // namespace core
