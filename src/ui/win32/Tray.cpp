#include "ui/win32/Tray.h"

#include "ui/win32/TrayIds.h"
#include "ui/win32/Win32MessageBox.h"
#include "ui/win32/frmSet.h"
#include "ui/win32/resource.h"

#include "core/StringTable.h"
#include "core/Tray.h"
#include "platform/win32/Win32Autostart.h"
#include "platform/win32/Win32Paths.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace ui::win32 {

namespace {

// The icon's timer: the files are looked at twice a second.
constexpr UINT_PTR lookTimer = 1;
constexpr UINT lookEveryMs = 500;

// text into one of the notification data's fixed buffers, cut to fit without splitting a
// surrogate pair.
template <std::size_t N> void copyInto(wchar_t (&to)[N], core::TextView text) {
    std::size_t length = std::min(text.size(), N - 1);
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF)
        --length;
    std::copy_n(text.begin(), length, to);
    to[length] = L'\0';
}

// The program's icon at the notification area's size, the caller's to destroy.
HICON loadProgramIcon(HINSTANCE instance) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TRELVY), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

// The look of no proxy: icon in washed-out greys, fainter where it has an alpha channel.
// nullptr when the icon's pixels cannot be read; the caller's to destroy.
HICON greyedIcon(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    HICON made = nullptr;
    BITMAP colour{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour) && colour.bmWidth > 0 &&
        colour.bmHeight > 0) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        format.bmiHeader.biWidth = colour.bmWidth;
        format.bmiHeader.biHeight = -colour.bmHeight;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        const auto rows = static_cast<UINT>(colour.bmHeight);
        std::vector<DWORD> pixels(static_cast<std::size_t>(colour.bmWidth) * rows);
        const HDC screen = GetDC(nullptr);
        if (GetDIBits(screen, info.hbmColor, 0, rows, pixels.data(), &format, DIB_RGB_COLORS) ==
            static_cast<int>(rows)) {
            const bool alpha = std::any_of(pixels.begin(), pixels.end(),
                                           [](DWORD pixel) { return (pixel >> 24) != 0; });
            for (DWORD& pixel : pixels) {
                const DWORD red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF,
                            blue = pixel & 0xFF;
                const DWORD grey = 96 + (red * 299 + green * 587 + blue * 114) / 1000 * 5 / 8;
                DWORD opacity = pixel >> 24;
                if (alpha)
                    opacity = opacity * 3 / 5;
                pixel = (opacity << 24) | (grey << 16) | (grey << 8) | grey;
            }
            void* bits = nullptr;
            const HBITMAP grey =
                CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (grey && bits) {
                std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
                ICONINFO greyInfo{TRUE, 0, 0, info.hbmMask, grey};
                made = CreateIconIndirect(&greyInfo);
            }
            if (grey)
                DeleteObject(grey);
        }
        ReleaseDC(nullptr, screen);
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return made;
}

class TrayWindow {
public:
    TrayWindow(AppContext& app, core::FileSystem& files, bool silent)
        : m_app(app), m_tray(core::TrayServices{app.store, files, app.settingsPath, app.codePage,
                                                app.wwwcCodePage, app.peers, app.clock,
                                                platform::win32::findOrdinaryFile,
                                                [](core::TextView text, int style) {
                                                    return messageBox(nullptr, text, style);
                                                }},
                             silent),
          m_exe(platform::win32::executablePath()) {}
    ~TrayWindow() {
        if (m_window)
            DestroyWindow(m_window);
        if (m_proxyIcon)
            DestroyIcon(m_proxyIcon);
        if (m_directIcon)
            DestroyIcon(m_directIcon);
    }
    TrayWindow(const TrayWindow&) = delete;
    TrayWindow& operator=(const TrayWindow&) = delete;

    int run() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = m_app.instance;
        windowClass.lpszClassName = tray::windowClass;
        if (!RegisterClassExW(&windowClass))
            return 1;
        // Explorer tells every top-level window when it starts again, with the icons gone.
        m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        m_proxyIcon = loadProgramIcon(m_app.instance);
        m_directIcon = greyedIcon(m_proxyIcon);
        const std::wstring title(core::strings::Str4005.begin(), core::strings::Str4005.end());
        // Hidden and top-level: a window only for messages would miss Explorer's broadcast.
        if (!CreateWindowExW(WS_EX_TOOLWINDOW, tray::windowClass, title.c_str(), WS_POPUP, 0, 0, 0,
                             0, nullptr, nullptr, m_app.instance, this))
            return 1;
        m_tray.refresh();
        // Without a notification area yet (a logon still under way) the icon comes when
        // Explorer says it has started, or at the next look.
        m_added = addIcon();
        SetTimer(m_window, lookTimer, lookEveryMs, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(created->lpCreateParams));
            static_cast<TrayWindow*>(created->lpCreateParams)->m_window = window;
        }
        auto* self = reinterpret_cast<TrayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return self ? self->handle(window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == tray::callbackMessage) {
            iconEvent(wParam, lParam);
            return 0;
        }
        if (message == m_taskbarCreated && m_taskbarCreated) {
            // A switch under way reads the files itself, and its end shows the icon anew.
            if (!m_choosing)
                m_tray.refresh();
            m_added = addIcon();
            return 0;
        }
        switch (message) {
        case WM_TIMER:
            if (wParam == lookTimer && !m_choosing) {
                const bool changed = m_tray.refresh();
                if (!m_added)
                    m_added = addIcon();
                else if (changed)
                    showState();
            }
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0)
                command(LOWORD(wParam));
            return 0;
        case WM_DESTROY: {
            KillTimer(m_window, lookTimer);
            NOTIFYICONDATAW data = iconData();
            Shell_NotifyIconW(NIM_DELETE, &data);
            m_added = false;
            m_window = nullptr;
            PostQuitMessage(0);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    NOTIFYICONDATAW iconData() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = m_window;
        data.uID = tray::iconId;
        return data;
    }

    // The icon and tooltip that the state asks for.
    void fillLook(NOTIFYICONDATAW& data) const {
        const core::TrayState& state = m_tray.state();
        data.uFlags |= NIF_ICON | NIF_TIP | NIF_SHOWTIP;
        data.hIcon = state.proxy || !m_directIcon ? m_proxyIcon : m_directIcon;
        // The notification area's tooltip takes "&" as an access key's mark, as a menu does.
        copyInto(data.szTip, core::menuCaption(state.tooltip));
    }

    bool addIcon() {
        NOTIFYICONDATAW data = iconData();
        data.uFlags = NIF_MESSAGE;
        data.uCallbackMessage = tray::callbackMessage;
        fillLook(data);
        // An add that timed out may have reached Explorer all the same: then the icon is there
        // to change.
        if (!Shell_NotifyIconW(NIM_ADD, &data) && !Shell_NotifyIconW(NIM_MODIFY, &data))
            return false;
        data.uVersion = NOTIFYICON_VERSION_4;
        m_version4 = Shell_NotifyIconW(NIM_SETVERSION, &data);
        return true;
    }

    void showState() {
        if (!m_added)
            return;
        NOTIFYICONDATAW data = iconData();
        fillLook(data);
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    void iconEvent(WPARAM wParam, LPARAM lParam) {
        // Version 4 tells the event in the low word and where to open in wParam; an older
        // notification area sends the mouse message itself.
        const UINT event = m_version4 ? LOWORD(lParam) : static_cast<UINT>(lParam);
        const bool open =
            m_version4 ? event == WM_CONTEXTMENU || event == NIN_SELECT || event == NIN_KEYSELECT
                       : event == WM_RBUTTONUP || event == WM_LBUTTONUP;
        if (!open || m_menuOpen)
            return;
        // A switch under way has its own boxes to answer first.
        if (m_choosing)
            return;
        POINT at{};
        if (m_version4)
            at = {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
        else
            GetCursorPos(&at);
        showMenu(at);
    }

    void showMenu(POINT at) {
        const HMENU menu = CreatePopupMenu();
        if (!menu)
            return;
        const core::TrayState& state = m_tray.state();
        m_menuNames = state.names;
        using Kind = core::TrayMenuItem::Kind;
        for (const core::TrayMenuItem& item :
             core::trayMenu(state, platform::win32::autostartOn(m_exe))) {
            UINT flags = MF_STRING;
            UINT_PTR id = 0;
            switch (item.kind) {
            case Kind::Profile:
                id = tray::firstProfile + static_cast<UINT>(item.profile);
                break;
            case Kind::NoProfiles:
                flags |= MF_GRAYED;
                break;
            case Kind::Separator:
                flags = MF_SEPARATOR;
                break;
            case Kind::Settings:
                id = tray::settingsCommand;
                break;
            case Kind::StartAtLogin:
                id = tray::startAtLoginCommand;
                break;
            case Kind::Quit:
                id = tray::quitCommand;
                break;
            }
            if (item.checked)
                flags |= MF_CHECKED;
            const std::wstring caption(item.caption.begin(), item.caption.end());
            AppendMenuW(menu, flags, id, flags & MF_SEPARATOR ? nullptr : caption.c_str());
        }
        // The menu closes when the user clicks elsewhere only if our window is in front; the
        // message after it lets the menu's end be seen at once.
        SetForegroundWindow(m_window);
        const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
        m_menuOpen = true;
        TrackPopupMenuEx(menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, m_window,
                         nullptr);
        m_menuOpen = false;
        PostMessageW(m_window, WM_NULL, 0, 0);
        DestroyMenu(menu);
    }

    void command(UINT id) {
        if (id == tray::quitCommand) {
            // An open settings window is closed by its user first, its edits theirs to keep.
            if (m_settingsOpen) {
                m_quitAfterSettings = true;
                openSettings();
            } else {
                DestroyWindow(m_window);
            }
        } else if (id == tray::settingsCommand) {
            openSettings();
        } else if (id == tray::startAtLoginCommand) {
            // As on Linux: a refused write is told, with where the entry would have been.
            if (!platform::win32::setAutostart(m_exe, !platform::win32::autostartOn(m_exe)))
                messageBox(nullptr,
                           core::joinLines(core::strings::TrayStartAtLoginNotChanged,
                                           u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                                           u"CurrentVersion\\Run"),
                           core::box::exclamation);
        } else if (id >= tray::firstProfile && id - tray::firstProfile < m_menuNames.size() &&
                   !m_choosing) {
            const std::size_t index = id - tray::firstProfile;
            m_choosing = true;
            const core::TrayNotice notice =
                m_tray.choose(static_cast<int>(index), m_menuNames[index]);
            m_choosing = false;
            showState();
            notify(notice);
        }
    }

    // The settings window, one at a time: asked again while it is open, it comes to the front.
    void openSettings() {
        if (m_settingsOpen) {
            if (const HWND open = GetLastActivePopup(m_window); open && open != m_window)
                SetForegroundWindow(open);
            return;
        }
        const core::TrayState& state = m_tray.state();
        const int first = state.active >= 0 ? state.active : (state.names.empty() ? -1 : 0);
        m_settingsOpen = true;
        showSettings(m_window, m_app, state.names, first,
                     [](const std::vector<core::Text>&, int) {});
        m_settingsOpen = false;
        if (m_quitAfterSettings)
            DestroyWindow(m_window);
        else if (m_tray.refresh())
            showState();
    }

    void notify(const core::TrayNotice& notice) {
        if (!m_added || notice.text.empty())
            return;
        NOTIFYICONDATAW data = iconData();
        data.uFlags = NIF_INFO;
        copyInto(data.szInfoTitle, core::strings::Str4005);
        copyInto(data.szInfo, notice.text);
        data.dwInfoFlags = notice.switched ? NIIF_INFO : NIIF_WARNING;
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    AppContext& m_app;
    core::Tray m_tray;
    core::Path m_exe;
    HWND m_window = nullptr;
    UINT m_taskbarCreated = 0;
    HICON m_proxyIcon = nullptr;
    HICON m_directIcon = nullptr;
    bool m_added = false;
    bool m_version4 = false;
    bool m_menuOpen = false;
    bool m_choosing = false;
    bool m_settingsOpen = false;
    bool m_quitAfterSettings = false;
    // The names as the last menu showed them: a choice is of what the user saw.
    std::vector<core::Text> m_menuNames;
};

} // namespace

int runTray(AppContext& app, core::FileSystem& files, bool silent) {
    TrayWindow window(app, files, silent);
    return window.run();
}

} // namespace ui::win32
