// A DLL that a test loads into a program under test, by a thread it starts there: a pop-up menu
// belongs to its own process, and Wine answers questions about it from no other. Loaded, it
// reads the pop-up menu that the program shows and writes it into the file mapping that the test
// made, named after the program's process ID, one item a line:
// "id<TAB>checked<TAB>grayed<TAB>separator<TAB>caption". It then declines to stay loaded, so
// that the next load reads the menu afresh.
#include <windows.h>

#include <cwchar>

namespace {

BOOL CALLBACK findMenu(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetClassNameW(window, name, 16) && std::wcscmp(name, L"#32768") == 0) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

// The menu's items as text; nothing written when no menu is up.
void readMenu(wchar_t* out, std::size_t room) {
    HWND menuWindow = nullptr;
    EnumWindows(findMenu, reinterpret_cast<LPARAM>(&menuWindow));
    DWORD_PTR answer = 0;
    if (!menuWindow ||
        !SendMessageTimeoutW(menuWindow, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer))
        return;
    const auto menu = reinterpret_cast<HMENU>(answer);
    const int count = GetMenuItemCount(menu);
    std::size_t used = 0;
    used += static_cast<std::size_t>(std::swprintf(out, room, L"menu\n"));
    for (int i = 0; i < count && used < room; ++i) {
        wchar_t caption[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = caption;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            break;
        // A separator cannot be chosen whatever its state: Wine says it is greyed, Windows not.
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        const int written = std::swprintf(out + used, room - used, L"%u\t%d\t%d\t%d\t%ls\n",
                                          info.wID, (info.fState & MFS_CHECKED) ? 1 : 0,
                                          separator                    ? 0
                                          : (info.fState & MFS_GRAYED) ? 1
                                                                       : 0,
                                          separator ? 1 : 0, separator ? L"" : caption);
        if (written < 0)
            break;
        used += static_cast<std::size_t>(written);
    }
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t name[64] = {};
    std::swprintf(name, 64, L"Local\\TrelvyMenuReader%lu", GetCurrentProcessId());
    if (const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name)) {
        if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) {
            MEMORY_BASIC_INFORMATION region{};
            VirtualQuery(view, &region, sizeof region);
            readMenu(static_cast<wchar_t*>(view), region.RegionSize / sizeof(wchar_t) - 1);
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    return FALSE;
}
