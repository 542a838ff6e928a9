#pragma once

#include <string>

// What the tests need to know of, and set in, the Wine that runs them. On Windows itself every
// answer is the plain one and nothing is set.
namespace e2e::wine {

bool running();
// Windows can be shown: always on Windows, under Wine when an X display is set.
bool haveDisplay();
// A path as a Win32 program names it: a Unix path (a build folder's) on Wine's drive Z:.
std::wstring windowsPath(const std::string& path);

} // namespace e2e::wine
