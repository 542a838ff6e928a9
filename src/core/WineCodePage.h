#pragma once

#include <string>
#include <string_view>

namespace core {

// The ANSI code page that Wine gives a Win32 program (GetACP) for an LC_CTYPE locale name such
// as "ja_JP.UTF-8": the Windows code page of its language (and, for Chinese, its country),
// whatever the locale's own codeset; 1252 for C, POSIX and anything Wine does not know.
// Languages that Windows writes only in Unicode answer 65001.
int wineAnsiCodePage(std::string_view localeName);

// The iconv name of a Windows code page: "CP932", "CP1252"...; 65001 is "UTF-8".
std::string codesetOfCodePage(int codePage);

} // namespace core
