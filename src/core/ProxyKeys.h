#pragma once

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
    // What a profile holds when its section lacks the key.
    std::string_view defaultValue;
};

// The seven keys, in the order a switch writes them. An eighth key is one more row here (and
// its field above, and its widget).
inline constexpr std::array<ProxyKey, 7> proxyKeys = {{
    {"Proxy", &ProxyValues::useProxy, ValueKind::Flag, "0"},
    {"pServer", &ProxyValues::server, ValueKind::Text, ""},
    {"pPort", &ProxyValues::port, ValueKind::Number, "0"},
    {"pNoCache", &ProxyValues::noCache, ValueKind::Flag, "0"},
    {"pUsePass", &ProxyValues::usePass, ValueKind::Flag, "0"},
    {"pUser", &ProxyValues::user, ValueKind::Text, ""},
    {"pPass", &ProxyValues::pass, ValueKind::Text, ""},
}};

// The index in proxyKeys of the server's row, compared first where profiles are told apart.
inline constexpr std::size_t serverKey = 1;

} // namespace core
