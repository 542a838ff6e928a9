#include "core/ProfileStore.h"

#include "core/IniLayout.h"
#include "core/ProfileList.h"

#include <cstdint>
#include <string>

namespace core {

Bytes ProfileStore::normalized(ValueKind kind, const Bytes& stored, const CodePage& codePage) {
    switch (kind) {
    case ValueKind::Text:
        return stored;
    case ValueKind::Flag:
        return std::to_string(
            parseWholeNumber(codePage.decode(stored), INT16_MIN, INT16_MAX).value_or(0));
    case ValueKind::Number:
        return std::to_string(
            parseWholeNumber(codePage.decode(stored), INT32_MIN, INT32_MAX).value_or(0));
    }
    return stored;
}

ProfileStore ProfileStore::load(const IniView& settings) {
    ProfileStore store;
    // Tens of thousands of reads of one file: it is looked at once.
    const IniReadScope scope(settings.store());
    store.m_content = settings.store().content(settings.path());
    const std::vector<Bytes> names = profileNames(settings);
    store.m_profiles.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Profile profile{names[i], {}};
        const Bytes section = profileSection(static_cast<int>(i));
        for (const ProxyKey& key : proxyKeys) {
            profile.values.*key.field = normalized(
                key.kind, settings.read(section, key.key, key.defaultValue), settings.codePage());
        }
        store.m_profiles.push_back(std::move(profile));
    }
    return store;
}

bool ProfileStore::add(Bytes name) {
    if (m_profiles.size() > static_cast<std::size_t>(maxProfileIndex))
        return false;
    Profile profile{std::move(name), {}};
    for (const ProxyKey& key : proxyKeys)
        profile.values.*key.field = Bytes(key.defaultValue);
    m_profiles.push_back(std::move(profile));
    return true;
}

void ProfileStore::rename(std::size_t index, Bytes name) {
    m_profiles.at(index).name = std::move(name);
}

void ProfileStore::remove(std::size_t index) {
    if (index < m_profiles.size())
        m_profiles.erase(m_profiles.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ProfileStore::save(IniStore& store, const Path& path, int staleMax,
                        std::error_code* error) const {
    IniBatch batch(store, path);
    write(batch, staleMax);
    const bool ok = batch.commit();
    if (error)
        *error = ok ? std::error_code() : batch.error();
    return ok;
}

void ProfileStore::write(IniBatch& batch, int staleMax) const {
    const int last = static_cast<int>(m_profiles.size()) - 1;
    batch.setValue(iniLayout::profile, iniLayout::profileCount, std::to_string(last));
    for (int i = 0; i <= last; ++i) {
        const Profile& profile = m_profiles[static_cast<std::size_t>(i)];
        const Bytes section = profileSection(i);
        batch.setValue(iniLayout::profile, section, profile.name);
        for (const ProxyKey& key : proxyKeys)
            batch.setValue(section, key.key, profile.values.*key.field);
    }
    for (int i = last + 1; i <= std::min(staleMax, maxProfileIndex); ++i) {
        const Bytes section = profileSection(i);
        batch.removeSection(section);
        batch.removeKey(iniLayout::profile, section);
    }
}

} // namespace core
