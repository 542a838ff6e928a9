#pragma once

#include "core/StringTable.h"
#include "core/Text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace core {

// A profile's seven proxy values as trelvy.ini stores them; the name lives in the profile list.
struct ProxyValues {
    Bytes useProxy;
    Bytes server;
    Bytes port;
    Bytes noCache;
    Bytes usePass;
    Bytes user;
    Bytes pass;

    bool operator==(const ProxyValues&) const = default;
};

// How a value is taken when a profile is loaded: a check box holds a 16-bit flag, the port a
// 32-bit number, the rest text. Damaged numbers load as 0.
enum class ValueKind { Flag, Number, Text };

// One key of wwwc.ini's PROXY section, which a profile's section uses as well.
struct ProxyKey {
    std::string_view key;
    Bytes ProxyValues::*field;
    ValueKind kind;
    // The field's name where a message speaks of it.
    std::u16string_view caption;
    // What a profile holds when its section lacks the key.
    std::string_view defaultValue;
    // The key of the flag whose ticked box the field's control needs to be enabled (that flag's
    // own need included); empty for a control enabled whenever a profile is shown.
    std::string_view enabledBy;
};

// The keys, in the order a switch writes them. An eighth key is one more row here, its field
// above, and its control in each settings window's table of fields.
inline constexpr std::array<ProxyKey, 7> proxyKeys = {{
    {"Proxy", &ProxyValues::useProxy, ValueKind::Flag, strings::UseProxyField, "0", ""},
    {"pServer", &ProxyValues::server, ValueKind::Text, strings::ServerField, "", "Proxy"},
    {"pPort", &ProxyValues::port, ValueKind::Number, strings::PortField, "0", "Proxy"},
    {"pNoCache", &ProxyValues::noCache, ValueKind::Flag, strings::NoCacheField, "0", "Proxy"},
    {"pUsePass", &ProxyValues::usePass, ValueKind::Flag, strings::UsePassField, "0", "Proxy"},
    {"pUser", &ProxyValues::user, ValueKind::Text, strings::UserField, "", "pUsePass"},
    {"pPass", &ProxyValues::pass, ValueKind::Text, strings::PassField, "", "pUsePass"},
}};

// The index in proxyKeys of a key's row; proxyKeys.size() when there is none.
constexpr std::size_t proxyKeyIndex(std::string_view key) {
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        if (proxyKeys[k].key == key)
            return k;
    }
    return proxyKeys.size();
}

// The index in proxyKeys of the server's row, compared first where profiles are told apart.
inline constexpr std::size_t serverKey = proxyKeyIndex("pServer");

// Whether each row's control is enabled while a profile is shown, given whether each flag's box
// is ticked (checked(k) for a Flag row k): a field needs its enabling flag ticked and enabled.
template <typename Checked>
constexpr std::array<bool, proxyKeys.size()> enabledFields(Checked checked) {
    std::array<bool, proxyKeys.size()> enabled{};
    // Rows name flags that come before them, so one pass in order settles each one.
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        const std::size_t by = proxyKeyIndex(proxyKeys[k].enabledBy);
        enabled[k] = proxyKeys[k].enabledBy.empty() || (by < k && enabled[by] && checked(by));
    }
    return enabled;
}

// Whether row key's flag enables other rows' controls.
constexpr bool enablesFields(std::size_t key) {
    for (const ProxyKey& row : proxyKeys) {
        if (row.enabledBy == proxyKeys[key].key)
            return true;
    }
    return false;
}

namespace detail {
constexpr bool rowsAreSound() {
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        if (proxyKeyIndex(proxyKeys[k].key) != k)
            return false;
        const ProxyKey& row = proxyKeys[k];
        if (row.enabledBy.empty())
            continue;
        const std::size_t by = proxyKeyIndex(row.enabledBy);
        if (by >= k || proxyKeys[by].kind != ValueKind::Flag)
            return false;
    }
    return serverKey < proxyKeys.size();
}
} // namespace detail
// Keys once each; a field enabled by a flag row above it.
static_assert(detail::rowsAreSound());

} // namespace core
