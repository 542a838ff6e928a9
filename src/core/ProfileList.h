#pragma once

#include "core/IniView.h"
#include "core/ProxyKeys.h"
#include "core/Text.h"

#include <cstdint>
#include <optional>
#include <vector>

// The profiles as trelvy.ini lists them: [PROFILE] holds PROFILE.COUNT, the highest index, and
// the name of each profile i under PROFILE.i; the values are in a section [PROFILE.i] each.
namespace core {

// The highest index the list serves (indices 0 to 32767).
inline constexpr int maxProfileIndex = 32767;

// "PROFILE." and the decimal index.
Bytes profileSection(int index);

// A whole decimal number within [min, max] once blanks at either end are gone, or nothing for
// damaged text.
std::optional<std::int64_t> parseWholeNumber(TextView text, std::int64_t min, std::int64_t max);

// PROFILE.COUNT as the program takes it: damaged or below -1 means no profiles, and the list
// holds at most maxProfileIndex + 1 profiles.
int profileCountFromText(TextView text);

// The highest index of the stored list, -1 for none.
int lastProfileIndex(const IniView& settings);

// The names of the profiles, PROFILE.0 to PROFILE.COUNT, as stored (empty for a missing one).
std::vector<Bytes> profileNames(const IniView& settings);

// Profile index's seven values as stored, an empty value for a missing key.
ProxyValues storedValues(const IniView& settings, int index);

} // namespace core
