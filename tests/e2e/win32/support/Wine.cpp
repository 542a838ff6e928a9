#include "Wine.h"

#include <windows.h>

namespace e2e::wine {

bool running() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool haveDisplay() {
    return !running() || GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0;
}

std::wstring windowsPath(const std::string& path) {
    std::wstring wide;
    if (!path.empty() && path.front() == '/')
        wide = L"Z:";
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), converted.data(),
                        length);
    for (wchar_t& c : converted) {
        if (c == L'/')
            c = L'\\';
    }
    return wide + converted;
}

} // namespace e2e::wine
