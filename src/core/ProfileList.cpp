#include "core/ProfileList.h"

#include "core/IniLayout.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace core {

Bytes profileSection(int index) {
    return Bytes(iniLayout::profilePrefix) + std::to_string(index);
}

std::optional<std::int64_t> parseWholeNumber(TextView text, std::int64_t min, std::int64_t max) {
    text = trimmed(text);
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::string ascii;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    // from_chars takes no plus sign.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const char* last = ascii.data() + ascii.size();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || value < min || value > max)
        return std::nullopt;
    return value;
}

int profileCountFromText(TextView text) {
    const auto value = parseWholeNumber(text, INT64_MIN, INT64_MAX);
    if (!value || *value < -1)
        return -1;
    return static_cast<int>(std::min<std::int64_t>(*value, maxProfileIndex));
}

int lastProfileIndex(const IniView& settings) {
    const std::optional<Bytes> count = settings.read(iniLayout::profile, iniLayout::profileCount);
    // Read with -1 as the program's default.
    return profileCountFromText(count ? settings.codePage().decode(*count) : Text(u"-1"));
}

std::vector<Bytes> profileNames(const IniView& settings) {
    // Tens of thousands of reads of one file: it is looked at once, not once a name.
    const IniReadScope scope(settings.store());
    const int last = lastProfileIndex(settings);
    std::vector<Bytes> names;
    names.reserve(static_cast<std::size_t>(last + 1));
    for (int i = 0; i <= last; ++i)
        names.push_back(settings.read(iniLayout::profile, profileSection(i), {}));
    return names;
}

ProxyValues storedValues(const IniView& settings, int index) {
    const IniReadScope scope(settings.store());
    const Bytes section = profileSection(index);
    ProxyValues values;
    for (const ProxyKey& key : proxyKeys)
        values.*key.field = settings.read(section, key.key, {});
    return values;
}

} // namespace core
