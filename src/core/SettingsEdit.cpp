#include "core/SettingsEdit.h"

#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/ProfileList.h"

#include <algorithm>
#include <limits>

namespace core {

namespace {

constexpr std::int32_t highestPort = 65535;

Text asciiText(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<FieldProblem> fieldProblem(TextView text,
                                         std::initializer_list<const CodePage*> codePages) {
    for (const CodePage* codePage : codePages) {
        if (!codePage)
            continue;
        const std::optional<Bytes> bytes = codePage->encode(text);
        if (!bytes)
            return FieldProblem{FieldProblem::Kind::Unfit, codePage->name()};
        if (bytes->size() > IniView::maxValueBytes)
            return FieldProblem{FieldProblem::Kind::TooLong, codePage->name()};
    }
    return std::nullopt;
}

bool flagSet(TextView flag) {
    return parseWholeNumber(flag, std::numeric_limits<std::int64_t>::min(),
                            std::numeric_limits<std::int64_t>::max())
               .value_or(0) != 0;
}

std::int32_t portValue(TextView text) {
    // Digits with an optional leading minus sign, as a stored value is shown.
    const std::size_t start = !text.empty() && text.front() == u'-' ? 1 : 0;
    if (text.size() == start)
        return 0;
    std::int64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return 0;
        // Past the range already: the rest cannot bring it back.
        if (value > std::numeric_limits<std::int32_t>::max())
            return 0;
        value = value * 10 + (text[i] - u'0');
    }
    if (start)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

std::optional<Text> portInput(TextView text, std::size_t& cursor) {
    // Each digit kept remembers where it stood, so that the cursor stays after what was typed.
    Text digits;
    std::vector<std::size_t> from;
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        char16_t c = text[i];
        if (c >= u'\uFF10' && c <= u'\uFF19') // full-width 0 to 9
            c = static_cast<char16_t>(u'0' + (c - u'\uFF10'));
        if (digits.empty() && isBlank(c))
            continue;
        if (!isDigit(c))
            return std::nullopt;
        if (digits == u"0") {
            digits.clear();
            from.clear();
        }
        digits += c;
        from.push_back(i);
    }
    if (digits.size() > 5 || portValue(digits) > highestPort)
        return std::nullopt;
    std::size_t kept = 0;
    for (const std::size_t i : from)
        kept += i < cursor ? 1 : 0;
    cursor = kept;
    return digits;
}

void stripLineBreaks(Text& text, std::size_t& cursor) {
    std::size_t kept = 0;
    std::size_t moved = cursor;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == u'\0') {
            if (i < cursor)
                --moved;
            continue;
        }
        text[kept++] = c;
    }
    text.resize(kept);
    cursor = moved;
}

std::optional<Text> lineInput(TextView text, std::size_t& cursor,
                              std::initializer_list<const CodePage*> codePages) {
    Text kept(text);
    stripLineBreaks(kept, cursor);
    if (fieldProblem(kept, codePages))
        return std::nullopt;
    return kept;
}

SettingsEdit::SettingsEdit(std::vector<Text> names, const ProfileStore& stored, int current,
                           const CodePage& settingsCodePage, const CodePage& wwwcCodePage)
    : m_fileMax(static_cast<int>(names.size()) - 1), m_settingsCodePage(&settingsCodePage),
      m_wwwcCodePage(&wwwcCodePage) {
    m_profiles.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ProfileFields profile{std::move(names[i]), {}};
        for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
            const ProxyKey& key = proxyKeys[k];
            profile.values[k] = i < stored.size()
                                    ? settingsCodePage.decode(stored.at(i).values.*key.field)
                                    : asciiText(key.defaultValue);
        }
        m_profiles.push_back(std::move(profile));
    }
    if (!m_profiles.empty())
        m_current = current >= 0 && current < size() ? current : 0;
    // The list comes from the main window, which read the file earlier: when another copy has
    // saved since, the names are not the file's, and saving them would lose that save. A file
    // that lists no profile (or is gone) has nothing to lose to them.
    bool listedSo = stored.size() == m_profiles.size() || stored.size() == 0;
    for (std::size_t i = 0; listedSo && i < stored.size(); ++i)
        listedSo = settingsCodePage.decode(stored.at(i).name) == m_profiles[i].name;
    if (listedSo)
        m_base = stored.content();
}

void SettingsEdit::select(int index) {
    if (index >= 0 && index < size())
        m_current = index;
}

void SettingsEdit::storeFields(const std::array<Text, proxyKeys.size()>& values) {
    if (m_current < 0)
        return;
    ProfileFields& profile = m_profiles[static_cast<std::size_t>(m_current)];
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        switch (proxyKeys[k].kind) {
        case ValueKind::Flag:
            profile.values[k] = flagSet(values[k]) ? u"1" : u"0";
            break;
        case ValueKind::Number:
            profile.values[k] = asciiText(std::to_string(portValue(values[k])));
            break;
        case ValueKind::Text:
            profile.values[k] = values[k];
            break;
        }
    }
}

SettingsEdit::ListOutcome SettingsEdit::checkName(const Text& name) const {
    if (name.empty())
        return {Refusal::Blank, std::nullopt};
    // The settings file keeps one name per line: a line break would split it.
    if (name.find_first_of(std::u16string_view(u"\r\n\0", 3)) != Text::npos)
        return {Refusal::LineBreak, std::nullopt};
    // A name is stored in trelvy.ini's code page only, and must come back whole from a read.
    if (auto problem = fieldProblem(name, {m_settingsCodePage}))
        return {problem->kind == FieldProblem::Kind::Unfit ? Refusal::Unfit : Refusal::TooLong,
                problem};
    return {};
}

SettingsEdit::ListOutcome SettingsEdit::add(Text name) {
    if (!canAdd())
        return {Refusal::TooMany, std::nullopt};
    ListOutcome outcome = checkName(name);
    if (outcome.refusal != Refusal::None)
        return outcome;
    ProfileFields profile{std::move(name), {}};
    for (std::size_t k = 0; k < proxyKeys.size(); ++k)
        profile.values[k] = asciiText(proxyKeys[k].defaultValue);
    m_profiles.push_back(std::move(profile));
    m_current = size() - 1;
    m_applyEnabled = true;
    return outcome;
}

SettingsEdit::ListOutcome SettingsEdit::add(Text name,
                                            const std::array<Text, proxyKeys.size()>& values,
                                            std::optional<UnfitField>& unfit) {
    unfit.reset();
    if (!canAdd())
        return {Refusal::TooMany, std::nullopt};
    ListOutcome outcome = checkName(name);
    if (outcome.refusal != Refusal::None)
        return outcome;
    // Every value goes into trelvy.ini; a text value into wwwc.ini as well, on a switch.
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        const int key = static_cast<int>(k);
        const CodePage* wwwcCodePage =
            proxyKeys[k].kind == ValueKind::Text ? wwwcCodePageOf(key) : nullptr;
        if (auto problem = fieldProblem(values[k], {m_settingsCodePage, wwwcCodePage})) {
            unfit = UnfitField{size(), key, *problem};
            return {Refusal::Unfit, problem};
        }
    }
    outcome = add(std::move(name));
    m_profiles.back().values = values;
    return outcome;
}

SettingsEdit::ListOutcome SettingsEdit::rename(Text name) {
    if (m_current < 0)
        return {Refusal::NoEntry, std::nullopt};
    ListOutcome outcome = checkName(name);
    if (outcome.refusal != Refusal::None)
        return outcome;
    m_profiles[static_cast<std::size_t>(m_current)].name = std::move(name);
    m_applyEnabled = true;
    return outcome;
}

SettingsEdit::ListOutcome SettingsEdit::remove() {
    if (m_current < 0)
        return {Refusal::NoEntry, std::nullopt};
    m_profiles.erase(m_profiles.begin() + m_current);
    m_current = m_profiles.empty() ? -1 : 0;
    m_applyEnabled = true;
    return {};
}

const CodePage* SettingsEdit::wwwcCodePageOf(int key) const {
    if (key < 0 || m_wwwcCodePage->name() == m_settingsCodePage->name())
        return nullptr;
    return m_wwwcCodePage;
}

std::optional<SettingsEdit::UnfitField> SettingsEdit::unfitField() const {
    for (int i = 0; i < size(); ++i) {
        const ProfileFields& profile = m_profiles[static_cast<std::size_t>(i)];
        if (auto problem = fieldProblem(profile.name, {m_settingsCodePage}))
            return UnfitField{i, -1, *problem};
        for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
            if (proxyKeys[k].kind != ValueKind::Text)
                continue;
            const int key = static_cast<int>(k);
            if (auto problem =
                    fieldProblem(profile.values[k], {m_settingsCodePage, wwwcCodePageOf(key)}))
                return UnfitField{i, key, *problem};
        }
    }
    return std::nullopt;
}

std::optional<Text> SettingsEdit::fieldInput(int key, TextView text, std::size_t& cursor) const {
    return lineInput(text, cursor, {m_settingsCodePage, wwwcCodePageOf(key)});
}

std::optional<ProfileStore> SettingsEdit::toStore() const {
    ProfileStore store;
    for (const ProfileFields& profile : m_profiles) {
        std::optional<Bytes> name = m_settingsCodePage->encode(profile.name);
        if (!name || !store.add(std::move(*name)))
            return std::nullopt;
        Profile& stored = store.at(store.size() - 1);
        for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
            std::optional<Bytes> value = m_settingsCodePage->encode(profile.values[k]);
            if (!value)
                return std::nullopt;
            stored.values.*proxyKeys[k].field = std::move(*value);
        }
    }
    return store;
}

SettingsEdit::ApplyOutcome SettingsEdit::apply(IniStore& store, const Path& settingsPath) {
    ApplyOutcome outcome;
    // A failed Apply leaves the edits to be saved again or dropped.
    m_applyEnabled = true;
    if ((outcome.unfit = unfitField())) {
        outcome.status = ApplyOutcome::Status::UnfitValue;
        return outcome;
    }
    const std::optional<ProfileStore> profiles = toStore();
    if (!profiles) {
        outcome.status = ApplyOutcome::Status::UnfitValue;
        return outcome;
    }
    IniBatch batch(store, settingsPath);
    // Looked at under the save's lock, so that no other copy's save comes between the look and
    // this one. A file that cannot be looked at fails the save below, with its reason.
    if (const std::optional<IniContent> found = batch.contentAsFound(); found && found != m_base) {
        m_seen = found;
        batch.commit();
        outcome.status = ApplyOutcome::Status::ChangedElsewhere;
        return outcome;
    }
    // An overwrite drops what another copy listed beyond this list as well.
    const std::optional<Bytes> listed = batch.value(iniLayout::profile, iniLayout::profileCount);
    profiles->write(batch,
                    std::max(m_fileMax, listed ? profileCountFromText(asciiText(*listed)) : -1));
    if (!batch.commit()) {
        outcome.reason = batch.error();
        outcome.status = ApplyOutcome::Status::NotWritten;
        return outcome;
    }
    m_base = batch.contentAsLeft();
    // The save removed whatever lay above the new last index.
    m_fileMax = size() - 1;
    m_applyEnabled = false;
    outcome.status = ApplyOutcome::Status::Saved;
    return outcome;
}

void SettingsEdit::allowOverwrite() {
    if (m_seen)
        m_base = m_seen;
}

void SettingsEdit::reload(IniStore& store, const Path& settingsPath) {
    const ProfileStore stored =
        ProfileStore::load(IniView(store, settingsPath, *m_settingsCodePage));
    std::vector<Text> names;
    names.reserve(stored.size());
    for (const Profile& profile : stored.profiles())
        names.push_back(m_settingsCodePage->decode(profile.name));
    // The chosen entry by its name: where it stood if it is still there, else where it is now.
    int current = -1;
    if (m_current >= 0) {
        const Text& chosen = m_profiles[static_cast<std::size_t>(m_current)].name;
        if (m_current < static_cast<int>(names.size()) &&
            names[static_cast<std::size_t>(m_current)] == chosen)
            current = m_current;
        else if (const auto found = std::find(names.begin(), names.end(), chosen);
                 found != names.end())
            current = static_cast<int>(found - names.begin());
    }
    *this = SettingsEdit(std::move(names), stored, current, *m_settingsCodePage, *m_wwwcCodePage);
}

bool SettingsEdit::storeWwwcIniPath(IniStore& store, const Path& settingsPath, BytesView path) {
    IniBatch batch(store, settingsPath);
    const std::optional<IniContent> found = batch.contentAsFound();
    batch.setValue(iniLayout::profile, iniLayout::wwwcIni, path);
    if (!batch.commit())
        return false;
    if (found && found == m_base)
        m_base = batch.contentAsLeft();
    return true;
}

} // namespace core
