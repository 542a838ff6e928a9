#include "core/ShellAnswers.h"

#include "core/Format.h"
#include "core/IniLayout.h"
#include "core/PathText.h"
#include "core/ProfileList.h"
#include "core/ProfileStore.h"
#include "core/SettingsEdit.h"
#include "core/SettingsMessages.h"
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

// wwwc.ini found as the switch finds it, and readable; otherwise the message that says why.
struct FoundWwwcIni {
    std::optional<Path> path;
    Text error;
};
FoundWwwcIni readableWwwcIni(IniStore& store, TextView stored,
                             const std::function<std::optional<Path>(TextView)>& findWwwcIni) {
    if (stored.empty())
        return {std::nullopt, Text(strings::Str3002)};
    const std::optional<Path> path = findWwwcIni(stored);
    if (!path)
        return {std::nullopt, joined(strings::Str3001, strings::Str3002)};
    // A file we cannot read would hand over empty values.
    if (store.fileState(*path) != IniFileState::Readable)
        return {std::nullopt, joined(strings::Str6002, pathText(*path))};
    return {path, {}};
}

ShellAnswer addCurrentProfile(const ShellContext& context) {
    const IniView& settings = context.settings;
    const TextView name = context.newProfile;
    if (name.empty())
        return {1, {}, Text(strings::AddCurrentNoName)};
    const CurrentValues current =
        currentValues(settings.store(), settings.readText(iniLayout::profile, iniLayout::wwwcIni),
                      context.wwwcCodePage, context.findWwwcIni);
    if (current.status != 0)
        return {1, {}, current.error};

    // The list as the settings window would open it, the new profile added and applied: the
    // same refusals, and the same save under the same lock.
    const ProfileStore stored = ProfileStore::load(settings);
    std::vector<Text> names;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        names.push_back(settings.codePage().decode(stored.at(i).name));
        // A second profile of the same name could never be reached by /p or told apart here.
        if (names.back() == name)
            return {1, {}, formatMessage(strings::ProfileNameTaken, {name})};
    }
    SettingsEdit edit(std::move(names), stored, 0, settings.codePage(), context.wwwcCodePage);
    std::optional<SettingsEdit::UnfitField> unfit;
    const SettingsEdit::ListOutcome outcome = edit.add(Text(name), current.values, unfit);
    if (unfit)
        return {1, {}, unfitFieldMessage(*unfit, name)};
    if (outcome.refusal != SettingsEdit::Refusal::None)
        return {1, {}, refusalMessage(outcome).value_or(Text(strings::AddCurrentNoName))};

    const SettingsEdit::ApplyOutcome applied = edit.apply(settings.store(), settings.path());
    using Status = SettingsEdit::ApplyOutcome::Status;
    if (applied.status == Status::Saved)
        return {};
    // A stored profile that cannot be saved as it is keeps the whole list from being saved.
    if (applied.status == Status::UnfitValue && applied.unfit)
        return {1,
                {},
                unfitFieldMessage(*applied.unfit,
                                  edit.profiles()[std::size_t(applied.unfit->profile)].name)};
    return {1, {}, notSavedMessage(pathText(settings.path()))};
}

} // namespace

CurrentValues currentValues(IniStore& store, TextView wwwcIniPath, const CodePage& wwwcCodePage,
                            const std::function<std::optional<Path>(TextView)>& findWwwcIni) {
    FoundWwwcIni found = readableWwwcIni(store, wwwcIniPath, findWwwcIni);
    if (!found.path)
        return {2, {}, std::move(found.error)};
    CurrentValues current{0, {}, {}};
    const IniView wwwcIni(store, *found.path, wwwcCodePage);
    for (std::size_t k = 0; k < proxyKeys.size(); ++k)
        current.values[k] = wwwcCodePage.decode(
            wwwcIni.read(wwwc.section, proxyKeys[k].key, Bytes(proxyKeys[k].defaultValue)));
    return current;
}

Text usageText(const UsageFacts& facts) {
    Text text(strings::Str6001);
    text.append(facts.switchRun);
    text.append(strings::Str6001Options);
    text.append(facts.closing);
    return text;
}

CurrentProfile currentProfile(const IniView& settings, const CodePage& wwwcCodePage,
                              const std::function<std::optional<Path>(TextView)>& findWwwcIni) {
    IniStore& store = settings.store();
    // The file the switch writes, found as the switch finds it.
    const FoundWwwcIni found = readableWwwcIni(
        store, settings.readText(iniLayout::profile, iniLayout::wwwcIni), findWwwcIni);
    if (!found.path)
        return {2, {}, found.error};
    const std::optional<Path>& path = found.path;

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
            return {0, settings.readText(iniLayout::profile, section), {}, i};
    }
    return {};
}

ShellAnswer answerShellOption(CommandLine::Option option, const ShellContext& context) {
    using Option = CommandLine::Option;
    ShellAnswer answer;
    const IniView& settings = context.settings;
    // Profiles read from a file we cannot read would be an empty list, not the user's.
    if ((option == Option::List || option == Option::Current || option == Option::AddCurrent) &&
        settings.store().fileState(settings.path()) == IniFileState::Unreadable)
        return {option == Option::AddCurrent ? 1 : 2,
                {},
                joined(strings::Str6003, pathText(settings.path()))};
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
    case Option::AddCurrent:
        return addCurrentProfile(context);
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
