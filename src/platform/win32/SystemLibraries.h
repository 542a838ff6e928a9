#pragma once

#include <windows.h>

// The system's DLLs, taken from the system's own folder alone. A DLL of the same name beside
// trelvy.exe (a Downloads folder holding the zip) or in the working folder would otherwise run
// with the user's rights as soon as the program looks for it.
namespace platform::win32 {

// Makes the system's folder the only place where the process looks for DLLs that it loads
// without a path, its own imports' later loads included. Called first thing at start.
void restrictDllSearch();

// A system DLL by its bare name (L"comdlg32.dll"), from the system's folder only; nullptr when
// it cannot be loaded there.
HMODULE loadSystemLibrary(const wchar_t* name);

} // namespace platform::win32
