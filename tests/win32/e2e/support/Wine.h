#pragma once

#include <string>

// What the tests need to know of, and set in, the Wine that runs them. On Windows itself every
// answer is the plain one and nothing is set.
namespace e2e::wine {

bool running();
// Windows can be shown: always on Windows, under Wine when an X display is set.
bool haveDisplay();
// Without a window manager on the test's X server, Wine's X11 driver must not wait for one, or
// every hidden or destroyed window stalls about two seconds. Read by each Wine program when it
// starts: set before the programs under test are started.
void runX11Unmanaged();
// A path as a Win32 program names it: a Unix path (a build folder's) on Wine's drive Z:.
std::wstring windowsPath(const std::string& path);

} // namespace e2e::wine
