// A DLL that a test plants beside trelvy.exe under a system DLL's name. Loaded, it leaves an
// empty file named planted-dll-loaded beside itself; it does nothing else and exports nothing.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH + 32] = {};
    const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    wchar_t* name = path + length;
    while (name > path && name[-1] != L'\\' && name[-1] != L'/')
        --name;
    lstrcpyW(name, L"planted-dll-loaded");
    const HANDLE mark =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return TRUE;
}
