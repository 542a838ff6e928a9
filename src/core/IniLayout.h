#pragma once

#include <string_view>

// The names of the sections and keys of trelvy.ini, spelled here only. They are ASCII, and so
// the same bytes in every code page the files may use.
namespace core::iniLayout {

// [PROFILE] holds PROFILE.COUNT (the highest index), the names under PROFILE.i and the path of
// wwwc.ini; each profile's seven values live in a section [PROFILE.i] of their own.
inline constexpr std::string_view profile = "PROFILE";
inline constexpr std::string_view profileCount = "PROFILE.COUNT";
inline constexpr std::string_view profilePrefix = "PROFILE.";
inline constexpr std::string_view wwwcIni = "WWWC.INI";

// Where the main window was when it closed, in twips.
inline constexpr std::string_view winPos = "WINPOS";
inline constexpr std::string_view left = "Left";
inline constexpr std::string_view top = "Top";

} // namespace core::iniLayout
