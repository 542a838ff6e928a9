#include "ui/win32/Win32DialogBackend.h"

#include "platform/win32/SystemLibraries.h"

#include <commdlg.h>

#include <algorithm>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui::win32 {

namespace {

// Room for any path the dialog returns: the record's own buffer (255 characters) would make the
// dialog fail on a longer one, and a chosen path comes back whole.
constexpr DWORD kPathRoom = 32768;

const wchar_t* wide(const core::Text& text) {
    return text.empty() ? nullptr : reinterpret_cast<const wchar_t*>(text.c_str());
}

// The initial name as the user sees it: the blanks that pad it to the buffer's length are not
// part of it.
std::vector<wchar_t> fileBuffer(const core::Text& initial) {
    core::Text name = core::textBeforeNul(initial);
    name.erase(name.find_last_not_of(u' ') + 1);
    std::vector<wchar_t> buffer(kPathRoom, L'\0');
    name.copy(reinterpret_cast<char16_t*>(buffer.data()),
              std::min<size_t>(name.size(), kPathRoom - 1));
    return buffer;
}

core::Text textOf(const std::vector<wchar_t>& buffer) {
    return core::Text(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size());
}

using OpenFunction = BOOL(WINAPI*)(OPENFILENAMEW*);

// The common dialogs' library is loaded when a dialog is first shown, not at every start: a
// switch from a shortcut never needs it, and under Wine loading it costs as much as the switch.
// It stays loaded, as a linked library would.
template <typename Function> Function commonDialog(const char* name) {
    static const HMODULE dialogs = platform::win32::loadSystemLibrary(L"comdlg32.dll");
    FARPROC found = dialogs ? GetProcAddress(dialogs, name) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("the common dialogs have no ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

int showOpen(core::OpenFileNameRecord& ofn, OpenFunction open) {
    std::vector<wchar_t> file = fileBuffer(ofn.lpstrFile);
    std::vector<wchar_t> title(kPathRoom, L'\0');
    OPENFILENAMEW record{};
    record.lStructSize = sizeof(record);
    record.hwndOwner = windowHandle(ofn.hwndOwner);
    record.hInstance = GetModuleHandleW(nullptr);
    record.lpstrFilter = wide(ofn.lpstrFilter);
    record.nFilterIndex = static_cast<DWORD>(ofn.nFilterIndex);
    record.lpstrFile = file.data();
    record.nMaxFile = kPathRoom;
    record.lpstrFileTitle = title.data();
    record.nMaxFileTitle = kPathRoom;
    record.lpstrInitialDir = wide(ofn.lpstrInitialDir);
    record.lpstrTitle = wide(ofn.lpstrTitle);
    record.Flags = ofn.Flags;
    const BOOL chosen = open(&record);
    if (chosen) {
        ofn.lpstrFile = core::textBeforeNul(textOf(file)) + u'\0';
        ofn.lpstrFileTitle = core::textBeforeNul(textOf(title)) + u'\0';
    }
    return chosen ? 1 : 0;
}

} // namespace

core::WindowId windowId(HWND window) {
    return static_cast<core::WindowId>(reinterpret_cast<INT_PTR>(window));
}

HWND windowHandle(core::WindowId id) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(id));
}

int Win32DialogBackend::getOpenFileName(core::OpenFileNameRecord& ofn) {
    return showOpen(ofn, commonDialog<OpenFunction>("GetOpenFileNameW"));
}

int Win32DialogBackend::getOpenFileNamePreview(core::OpenFileNameRecord& ofn) {
    // Looked up rather than linked: a system without the video library still gets the dialog,
    // without its preview.
    OpenFunction open = commonDialog<OpenFunction>("GetOpenFileNameW");
    if (HMODULE video = platform::win32::loadSystemLibrary(L"msvfw32.dll")) {
        if (FARPROC preview = GetProcAddress(video, "GetOpenFileNamePreviewW"))
            open = reinterpret_cast<OpenFunction>(reinterpret_cast<void*>(preview));
        const int result = showOpen(ofn, open);
        FreeLibrary(video);
        return result;
    }
    return showOpen(ofn, open);
}

int Win32DialogBackend::chooseColor(core::ChooseColorRecord& cc) {
    COLORREF custom[16];
    for (size_t i = 0; i < 16; ++i)
        custom[i] = cc.lpCustColors[i];
    CHOOSECOLORW record{};
    record.lStructSize = sizeof(record);
    record.hwndOwner = windowHandle(cc.hwndOwner);
    record.hInstance = reinterpret_cast<HWND>(GetModuleHandleW(nullptr));
    record.rgbResult = cc.rgbResult;
    record.lpCustColors = custom;
    record.Flags = cc.Flags;
    const BOOL chosen = commonDialog<BOOL(WINAPI*)(CHOOSECOLORW*)>("ChooseColorW")(&record);
    for (size_t i = 0; i < 16; ++i)
        cc.lpCustColors[i] = custom[i];
    if (chosen)
        cc.rgbResult = record.rgbResult;
    return chosen ? 1 : 0;
}

int Win32DialogBackend::chooseFont(core::ChooseFontRecord& cf) {
    LOGFONTW font{};
    if (const core::LogFontRecord* in = cf.lpLogFont) {
        font.lfHeight = in->lfHeight;
        font.lfWidth = in->lfWidth;
        font.lfWeight = in->lfWeight;
        font.lfItalic = in->lfItalic;
        font.lfUnderline = in->lfUnderline;
        font.lfStrikeOut = in->lfStrikeOut;
        font.lfCharSet = in->lfCharSet;
        // The face name ends at its NUL; what pads the field after it is not the name.
        const core::Text face = core::textBeforeNul(in->lfFaceName);
        face.copy(reinterpret_cast<char16_t*>(font.lfFaceName),
                  std::min<size_t>(face.size(), LF_FACESIZE - 1));
    }
    CHOOSEFONTW record{};
    record.lStructSize = sizeof(record);
    record.hwndOwner = windowHandle(cf.hwndOwner);
    record.lpLogFont = &font;
    record.iPointSize = cf.iPointSize;
    record.Flags = cf.Flags;
    record.rgbColors = cf.rgbColors;
    record.nSizeMin = cf.nSizeMin;
    record.nSizeMax = cf.nSizeMax;
    if (!commonDialog<BOOL(WINAPI*)(CHOOSEFONTW*)>("ChooseFontW")(&record))
        return 0;
    cf.iPointSize = record.iPointSize;
    cf.rgbColors = record.rgbColors;
    if (core::LogFontRecord* out = cf.lpLogFont) {
        out->lfHeight = font.lfHeight;
        out->lfWidth = font.lfWidth;
        out->lfWeight = font.lfWeight;
        out->lfItalic = font.lfItalic;
        out->lfUnderline = font.lfUnderline;
        out->lfStrikeOut = font.lfStrikeOut;
        out->lfCharSet = font.lfCharSet;
        out->lfFaceName.assign(reinterpret_cast<const char16_t*>(font.lfFaceName), LF_FACESIZE);
    }
    return 1;
}

int Win32DialogBackend::pickIconDlg(core::PickIconRecord& pick) {
    // The picker is exported by its number 62 on every version (by name only on newer ones).
    using PickIcon = int(WINAPI*)(HWND, PWSTR, UINT, int*);
    HMODULE shell = platform::win32::loadSystemLibrary(L"shell32.dll");
    if (!shell)
        throw std::runtime_error("shell32 cannot be loaded");
    auto* picker = reinterpret_cast<PickIcon>(
        reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(62))));
    if (!picker) {
        FreeLibrary(shell);
        throw std::runtime_error("shell32 has no icon picker");
    }
    // The buffer's own length goes with it, so that the picker never writes past it.
    std::vector<wchar_t> path(core::iconPathSize + 1, L'\0');
    pick.pszIconPath.copy(reinterpret_cast<char16_t*>(path.data()),
                          std::min<size_t>(pick.pszIconPath.size(), core::iconPathSize));
    int index = pick.piIconIndex ? *pick.piIconIndex : 0;
    const int chosen =
        picker(windowHandle(pick.hwndOwner), path.data(), core::iconPathSize, &index);
    FreeLibrary(shell);
    // -1 is the dialog box that could not be made (Wine 8's picker always ends so): no choice
    // and no cancel either.
    if (chosen < 0)
        throw std::runtime_error("the icon picker could not be shown");
    if (chosen) {
        if (pick.piIconIndex)
            *pick.piIconIndex = index;
        pick.pszIconPath.assign(reinterpret_cast<const char16_t*>(path.data()), core::iconPathSize);
    }
    return chosen ? 1 : 0;
}

int Win32DialogBackend::logPixelsY(core::WindowId hwnd) {
    const HWND window = windowHandle(hwnd);
    HDC dc = GetDC(window);
    if (!dc)
        return 96;
    const int pixels = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return pixels > 0 ? pixels : 96;
}

int Win32DialogBackend::getVersionEx(core::OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != 148)
        return 0;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return 0;
    info.dwPlatformId = version.dwPlatformId;
    return 1;
}

core::Text currentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? core::Text() : folder.u16string();
}

} // namespace ui::win32
