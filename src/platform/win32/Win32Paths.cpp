#include "platform/win32/Win32Paths.h"

#include "platform/win32/SystemLibraries.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace platform::win32 {

core::Path executablePath() {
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
    return core::Path(name);
}

core::Path executableFolder() {
    return executablePath().parent_path();
}

core::Path settingsFilePath() {
    return settingsFilePath(executableFolder(), userSettingsFolder);
}

core::Path settingsFilePath(const core::Path& programFolder,
                            const std::function<std::optional<core::Path>()>& userFolder) {
    const core::Path beside = programFolder / L"trelvy.ini";
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES ||
        folderTakesNewFiles(programFolder))
        return beside;
    // Asked only here, where the program's own folder will not do: not at every start.
    const std::optional<core::Path> own = userFolder();
    return own ? *own / L"trelvy.ini" : beside;
}

namespace {

// A known folder of the user's, with the program's own folder under it.
std::optional<core::Path> programFolderIn(REFKNOWNFOLDERID known) {
    PWSTR found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(known, 0, nullptr, &found);
    std::optional<core::Path> folder;
    if (SUCCEEDED(result) && found && *found)
        folder = core::Path(found) / L"Marovin For WWWC";
    // The answer's memory belongs to COM's allocator, whose library is loaded only here.
    if (found) {
        using FreeFn = void(WINAPI*)(LPVOID);
        if (const HMODULE ole = loadSystemLibrary(L"ole32.dll")) {
            if (const FARPROC release = GetProcAddress(ole, "CoTaskMemFree"))
                reinterpret_cast<FreeFn>(reinterpret_cast<void*>(release))(found);
        }
    }
    return folder;
}

} // namespace

std::optional<core::Path> userSettingsFolder() {
    return programFolderIn(FOLDERID_RoamingAppData);
}

std::optional<core::Path> userLocalFolder() {
    return programFolderIn(FOLDERID_LocalAppData);
}

bool folderTakesNewFiles(const core::Path& folder) {
    // A name of this process's own, which the uninstaller also knows as a write's leftover; the
    // system deletes the file when its handle closes, even if the program dies first.
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name = L"trelvy.ini." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64() + attempt) + L".tmp";
        const HANDLE probe = CreateFileW(
            (folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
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

} // namespace platform::win32
