#pragma once

#include <string_view>

namespace core {

// The outside program whose settings a switch rewrites, as data: what its main window is
// called on the window system, its executable, the file it keeps its settings in (in its own
// program folder) and the section of that file that a switch rewrites.
struct Target {
    std::string_view windowClass;
    std::string_view executable;
    std::string_view settingsFile;
    std::string_view section;
};

inline constexpr Target wwwc{"WWWCWindowClass", "wwwc.exe", "wwwc.ini", "PROXY"};

} // namespace core
