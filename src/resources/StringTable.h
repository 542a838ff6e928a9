#pragma once

#include "core/ProxyKeys.h"
#include "core/StringTable.h"

#include <QString>
#include <array>
#include <cstddef>

// The string table as the Qt front end holds its texts.
namespace res {

inline QString fromTable(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline const QString Str1001 = fromTable(core::strings::Str1001);
inline const QString Str1002 = fromTable(core::strings::Str1002);
inline const QString Str1003 = fromTable(core::strings::Str1003);
inline const QString Str1004 = fromTable(core::strings::Str1004);
inline const QString Str2001 = fromTable(core::strings::Str2001);
inline const QString Str2002 = fromTable(core::strings::Str2002);
inline const QString Str3001 = fromTable(core::strings::Str3001);
inline const QString Str3002 = fromTable(core::strings::Str3002);
inline const QString Str3003 = fromTable(core::strings::Str3003);
inline const QString Str3004 = fromTable(core::strings::Str3004);
inline const QString Str4001 = fromTable(core::strings::Str4001);
inline const QString Str4002 = fromTable(core::strings::Str4002);
inline const QString Str4003 = fromTable(core::strings::Str4003);
inline const QString Str4004 = fromTable(core::strings::Str4004);
inline const QString Str4005 = fromTable(core::strings::Str4005);
inline const QString Str6002 = fromTable(core::strings::Str6002);
inline const QString Str6003 = fromTable(core::strings::Str6003);
inline const QString Str6004 = fromTable(core::strings::Str6004);
inline const QString Str6005 = fromTable(core::strings::Str6005);
inline const QString Str6006 = fromTable(core::strings::Str6006);
inline const QString Str6007 = fromTable(core::strings::Str6007);
inline const QString Str6008 = fromTable(core::strings::Str6008);
inline const QString Str6009 = fromTable(core::strings::Str6009);
inline const QString CrLf = fromTable(core::strings::CrLf);
// The caption of each row of core::proxyKeys.
inline const std::array<QString, core::proxyKeys.size()> ProxyFieldNames = [] {
    std::array<QString, core::proxyKeys.size()> names;
    for (std::size_t k = 0; k < names.size(); ++k)
        names[k] = fromTable(core::proxyKeys[k].caption);
    return names;
}();

} // namespace res
