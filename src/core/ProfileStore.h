#pragma once

#include "core/IniView.h"
#include "core/ProxyKeys.h"
#include "core/Text.h"

#include <optional>
#include <system_error>
#include <vector>

namespace core {

// One profile as the settings window edits it: its name and its seven values, as trelvy.ini
// stores them.
struct Profile {
    Bytes name;
    ProxyValues values;

    bool operator==(const Profile&) const = default;
};

// The profiles of trelvy.ini as data: loaded in one go, changed by operations on the list, saved
// in one write.
class ProfileStore {
public:
    // The list as stored: the names PROFILE.0 to PROFILE.COUNT, each profile's values as the
    // settings window takes them (a damaged or missing flag or number is 0, a missing text
    // empty).
    static ProfileStore load(const IniView& settings);

    // The content of the file that load read the list from, taken by the same look at the file;
    // nothing for a list that was not loaded.
    const std::optional<IniContent>& content() const { return m_content; }

    const std::vector<Profile>& profiles() const { return m_profiles; }
    std::size_t size() const { return m_profiles.size(); }
    Profile& at(std::size_t index) { return m_profiles.at(index); }
    const Profile& at(std::size_t index) const { return m_profiles.at(index); }

    // A new profile at the end, with every value at its default; false when the list is full.
    bool add(Bytes name);
    void rename(std::size_t index, Bytes name);
    // The profiles after it move up one place.
    void remove(std::size_t index);

    // Writes PROFILE.COUNT, then each profile's name before its seven keys, as one write of the
    // file. Names and sections of indices above the new last one up to staleMax, left over
    // from profiles deleted since the last save, are removed in the same write. False, with
    // the file as it was and the system's reason in error, when the write failed.
    bool save(IniStore& store, const Path& path, int staleMax = -1,
              std::error_code* error = nullptr) const;
    // The same writes as edits of batch, which the caller commits.
    void write(IniBatch& batch, int staleMax = -1) const;

    // A value as the settings window holds it: a flag or number as its decimal text (0 when
    // damaged or out of range), a text as it is.
    static Bytes normalized(ValueKind kind, const Bytes& stored, const CodePage& codePage);

private:
    std::vector<Profile> m_profiles;
    std::optional<IniContent> m_content;
};

} // namespace core
