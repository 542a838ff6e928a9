#include "platform/win32/Win32Paths.h"

#include <windows.h>

#include <string>

namespace win32 {

core::Path executableFolder() {
    // Long paths: grow the buffer until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return core::Path(name).parent_path();
}

core::Path settingsFilePath() {
    return executableFolder() / L"trelvy.ini";
}

std::optional<core::Path> findOrdinaryFile(core::TextView stored) {
    const std::wstring path(stored.begin(), stored.end());
    if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos)
        return std::nullopt;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(search);
    constexpr DWORD notOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (data.dwFileAttributes & notOrdinary)
        return std::nullopt;
    return core::Path(path);
}

} // namespace win32
