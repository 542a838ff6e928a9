#include "ui/win32/frmMain.h"

#include "ui/win32/Captions.h"
#include "ui/win32/Win32MessageBox.h"
#include "ui/win32/Win32Twips.h"
#include "ui/win32/frmSet.h"
#include "ui/win32/resource.h"

#include "core/CommandLineRun.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/PathText.h"
#include "core/ProfileList.h"
#include "core/StringTable.h"
#include "core/Switch.h"
#include "core/WindowPlacement.h"
#include "platform/win32/Win32Paths.h"

#include <algorithm>
#include <string>

namespace ui::win32 {

namespace {

namespace str = core::strings;
using ui::win32::TwipsRect;

std::wstring wide(core::TextView text) {
    return std::wstring(text.begin(), text.end());
}

core::Text textOf(const std::wstring& text) {
    return core::Text(text.begin(), text.end());
}

// The controls' places, a row of the design's layout table each.
struct Place {
    int id;
    TwipsRect twips;
};
constexpr Place places[] = {
    {IDC_LBL_1, TwipsRect LBL_1_TWIPS},
    {IDC_CBOSETNAME, TwipsRect CBOSETNAME_TWIPS},
    {IDC_CMDCHANGE, TwipsRect CMDCHANGE_TWIPS},
    {IDC_CMDSET, TwipsRect CMDSET_TWIPS},
    {IDC_LBLVERSION_0, TwipsRect LBLVERSION_0_TWIPS},
    {IDC_LBLVERSION_1, TwipsRect LBLVERSION_1_TWIPS},
};
constexpr TwipsRect client{0, 0, FRMMAIN_WIDTH, FRMMAIN_HEIGHT};
// A drop-down list's window holds its open list too: room for about ten entries.
constexpr int droppedListTwips = 3000;

// The version labels' face: ＭＳ Ｐゴシック 8.25 points in its Japanese character set; the
// system picks a Japanese face where that one is missing.
HFONT versionFont(int dpi) {
    return CreateFontW(-MulDiv(825, dpi, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, L"ＭＳ Ｐゴシック");
}

} // namespace

frmMain::frmMain(ui::win32::AppContext& app, bool silent) : m_app(app), m_silent(silent) {}

frmMain::~frmMain() {
    if (m_window)
        DestroyWindow(m_window);
    if (m_versionFont)
        DeleteObject(m_versionFont);
    if (m_bigIcon)
        DestroyIcon(m_bigIcon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

void frmMain::Load() {
    if (m_window)
        return;
    // The template names a class of its own: the dialogs' window procedure and extra bytes. A
    // second window of this process finds it registered already.
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = DefDlgProcW;
    type.cbWndExtra = DLGWINDOWEXTRA;
    type.hInstance = m_app.instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = L"" FRMMAIN_CLASS;
    RegisterClassExW(&type);
    CreateDialogParamW(m_app.instance, MAKEINTRESOURCEW(IDD_FRMMAIN), nullptr, dialogProc,
                       reinterpret_cast<LPARAM>(this));
    if (m_window)
        Form_Load();
}

void frmMain::Show() {
    if (!m_window)
        return;
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetForegroundWindow(m_window);
    m_placed = true;
}

void frmMain::Unload() {
    if (!m_window || m_unloading)
        return;
    m_unloading = true;
    Form_QueryUnload();
    const HWND window = m_window;
    m_window = nullptr;
    DestroyWindow(window);
    m_unloading = false;
    // Unloaded inside a sent message (another program pressing Change), the message loop would
    // sleep on in GetMessage: an empty message wakes it to see that the window is gone.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

void frmMain::PushButton() {
    cmdChange_Click();
}

bool frmMain::isDialogMessage(MSG& message) {
    return m_window && IsDialogMessageW(m_window, &message);
}

std::vector<core::Text> frmMain::profileNames() const {
    std::vector<core::Text> names;
    const HWND list = control(IDC_CBOSETNAME);
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring name(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, i, 0)),
                          L'\0');
        name.resize(static_cast<std::size_t>(
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()))));
        names.push_back(textOf(name));
    }
    return names;
}

void frmMain::fillList(const std::vector<core::Text>& names, int current) {
    const HWND list = control(IDC_CBOSETNAME);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const core::Text& name : names)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

void frmMain::showAppliedProfiles(const std::vector<core::Text>& names, int current) {
    fillList(names, current);
    EnableWindow(control(IDC_CMDCHANGE), !names.empty());
    EnableWindow(control(IDC_CBOSETNAME), !names.empty());
}

void frmMain::layout() {
    const int dpi = ui::win32::windowDpi(m_window);
    const RECT area = ui::win32::twipsToPixels(client, dpi);
    const auto sizeClientArea = [this](int width, int height) {
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)));
        SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    sizeClientArea(area.right, area.bottom);

    if (m_versionFont)
        DeleteObject(m_versionFont);
    m_versionFont = versionFont(dpi);
    for (const Place& place : places) {
        TwipsRect twips = place.twips;
        if (place.id == IDC_CBOSETNAME)
            twips.height += droppedListTwips;
        const RECT r = ui::win32::twipsToPixels(twips, dpi);
        SetWindowPos(control(place.id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A face wider than the design's (a Japanese one) needs more room for the label's caption
    // than its row gives: the list beside it gives that room up.
    const RECT caption = ui::win32::twipsToPixels(TwipsRect LBL_1_TWIPS, dpi);
    const RECT list = ui::win32::twipsToPixels(TwipsRect CBOSETNAME_TWIPS, dpi);
    ui::win32::fitCaption(control(IDC_LBL_1), control(IDC_CBOSETNAME), list.left - caption.right);

    // The version labels in their face, sized to their text; the normal copy lies above the
    // highlight-coloured one, which shows at its upper left edges.
    int versionRight = 0;
    int versionBottom = 0;
    for (const int id : {IDC_LBLVERSION_0, IDC_LBLVERSION_1}) {
        const HWND label = control(id);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(m_versionFont), FALSE);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(label)), L'\0');
        GetWindowTextW(label, text.data(), static_cast<int>(text.size() + 1));
        RECT size{0, 0, 0, 0};
        const HDC dc = GetDC(label);
        const HGDIOBJ old = SelectObject(dc, m_versionFont);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size,
                  DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        SetWindowPos(label, nullptr, 0, 0, size.right + 1, size.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT placed = ui::win32::placeInParent(label);
        versionRight = std::max<int>(versionRight, placed.right);
        versionBottom = std::max<int>(versionBottom, placed.bottom);
    }
    SetWindowPos(control(IDC_LBLVERSION_1), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // At a larger DPI, or in a wider face than the design's (the system's stand-in for the
    // Japanese one), their lines can reach beyond the design's client area: the window grows to
    // hold them whole.
    if (versionRight > area.right || versionBottom > area.bottom)
        sizeClientArea(std::max<int>(area.right, versionRight),
                       std::max<int>(area.bottom, versionBottom));
    InvalidateRect(m_window, nullptr, TRUE);
}

void frmMain::Form_Load() {
    const core::Text version = core::joinLines(str::Str2001, str::Str2002);
    SetDlgItemTextW(m_window, IDC_LBLVERSION_0, wide(version).c_str());
    SetDlgItemTextW(m_window, IDC_LBLVERSION_1, wide(version).c_str());
    layout();

    // The window then opens with an empty list; the engine writes no file it cannot read, so
    // neither the position nor Apply can overwrite it.
    if (m_app.store.fileState(m_app.settingsPath) == core::IniFileState::Unreadable)
        ui::win32::messageBox(nullptr,
                              core::joinLines(str::Str6003, core::pathText(m_app.settingsPath)),
                              core::box::stop);

    centre();
    moveToStoredPosition();
    stepAsideFromOtherCopies();

    const core::IniView settings(m_app.store, m_app.settingsPath, m_app.codePage);
    std::vector<core::Text> names;
    for (const core::Bytes& name : core::profileNames(settings))
        names.push_back(m_app.codePage.decode(name));
    if (names.empty()) {
        EnableWindow(control(IDC_CMDCHANGE), FALSE);
        EnableWindow(control(IDC_CBOSETNAME), FALSE);
        fillList(names, -1);
    } else {
        fillList(names, 0);
    }

    m_wwwcIniPath = settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni);
}

void frmMain::centre() {
    // The template opened centred at its own size; the window is centred again at the size
    // that the layout gave it, as a new window of the system stands.
    RECT frame{};
    GetWindowRect(m_window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    SetWindowPos(m_window, nullptr,
                 area.left + (area.right - area.left - (frame.right - frame.left)) / 2,
                 area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmMain::moveToStoredPosition() {
    const core::IniView settings(m_app.store, m_app.settingsPath, m_app.codePage);
    RECT frame{};
    GetWindowRect(m_window, &frame);
    const core::ScreenLayout screens = ui::win32::screenLayout(ui::win32::windowDpi(m_window));
    // An absent key keeps the place the window system gives.
    if (const auto target =
            core::storedPosition(settings.readText(core::iniLayout::winPos, core::iniLayout::left),
                                 settings.readText(core::iniLayout::winPos, core::iniLayout::top),
                                 {frame.right - frame.left, frame.bottom - frame.top},
                                 {frame.left, frame.top}, screens)) {
        SetWindowPos(m_window, nullptr, target->x, target->y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_placed = true;
    }
}

void frmMain::stepAsideFromOtherCopies() {
    std::vector<core::Point> others;
    for (HWND other = nullptr;
         (other = FindWindowExW(nullptr, other, L"" FRMMAIN_CLASS, nullptr));) {
        if (other == m_window || !IsWindowVisible(other) || IsIconic(other))
            continue;
        RECT frame{};
        GetWindowRect(other, &frame);
        others.push_back({frame.left, frame.top});
    }
    if (others.empty())
        return;
    RECT frame{};
    GetWindowRect(m_window, &frame);
    // A title bar's height right and down, as the system cascades windows.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFIXEDFRAME);
    const core::Point place = core::besideOtherCopies(
        {frame.left, frame.top}, {frame.right - frame.left, frame.bottom - frame.top}, others, step,
        ui::win32::screenLayout(ui::win32::windowDpi(m_window)));
    SetWindowPos(m_window, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmMain::Form_QueryUnload() {
    if (!m_placed || IsIconic(m_window) || IsZoomed(m_window))
        return;
    RECT frame{};
    GetWindowRect(m_window, &frame);
    const double twipsPerPixel = 1440.0 / ui::win32::windowDpi(m_window);
    // A failed position write at close stays silent.
    m_app.store.writeValue(m_app.settingsPath, core::iniLayout::winPos, core::iniLayout::left,
                           core::coordinateText(static_cast<float>(frame.left * twipsPerPixel)));
    m_app.store.writeValue(m_app.settingsPath, core::iniLayout::winPos, core::iniLayout::top,
                           core::coordinateText(static_cast<float>(frame.top * twipsPerPixel)));
}

void frmMain::cmdChange_Click() {
    const int index = static_cast<int>(SendMessageW(control(IDC_CBOSETNAME), CB_GETCURSEL, 0, 0));
    const core::IniView settings(m_app.store, m_app.settingsPath, m_app.codePage);
    const core::ShowMessage showMessage = [this](core::TextView text, int style) {
        return ui::win32::messageBox(m_window, text, style);
    };
    core::SwitchServices services;
    services.findWwwcIni = platform::win32::findOrdinaryFile;
    // A WWWC started after the program's own start would overwrite the switch when it exits.
    services.clearWwwc = [&](const core::Path& wwwcIni) {
        return core::clearWwwc(
            m_app.peers, m_app.clock, [&wwwcIni] { return wwwcIni; }, m_silent, showMessage);
    };
    const core::SwitchOutcome outcome =
        core::switchProfile(settings, m_wwwcIniPath, index, m_app.wwwcCodePage, services);
    if (const auto message = core::switchFailureMessage(outcome, m_app.wwwcCodePage))
        showMessage(*message, core::box::stop);

    using Status = core::SwitchOutcome::Status;
    // Refusing to let WWWC be closed, or a WWWC that stays, ends the program as at start.
    if (outcome.status == Status::Switched || outcome.status == Status::WwwcRefused ||
        outcome.status == Status::WwwcStayed) {
        m_switchSucceeded = outcome.status == Status::Switched;
        Unload();
    }
}

void frmMain::cmdSet_Click() {
    const int current = static_cast<int>(SendMessageW(control(IDC_CBOSETNAME), CB_GETCURSEL, 0, 0));
    ui::win32::showSettings(m_window, m_app, profileNames(), current,
                            [this](const std::vector<core::Text>& names, int chosen) {
                                showAppliedProfiles(names, chosen);
                            });
    // The chooser stores a new path of wwwc.ini at once.
    if (m_window) {
        const core::IniView settings(m_app.store, m_app.settingsPath, m_app.codePage);
        m_wwwcIniPath = settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni);
    }
}

INT_PTR CALLBACK frmMain::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* form = reinterpret_cast<frmMain*>(lParam);
        form->m_window = window;
    }
    auto* form = reinterpret_cast<frmMain*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!form || form->m_window != window)
        return FALSE;
    return form->handle(message, wParam, lParam);
}

INT_PTR frmMain::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const int big = GetSystemMetrics(SM_CXICON);
        const int small = GetSystemMetrics(SM_CXSMICON);
        m_bigIcon = static_cast<HICON>(LoadImageW(m_app.instance, MAKEINTRESOURCEW(IDI_TRELVY),
                                                  IMAGE_ICON, big, big, LR_DEFAULTCOLOR));
        m_smallIcon = static_cast<HICON>(LoadImageW(m_app.instance, MAKEINTRESOURCEW(IDI_TRELVY),
                                                    IMAGE_ICON, small, small, LR_DEFAULTCOLOR));
        SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
        SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CMDCHANGE:
            // Enter presses the default button only while it is usable.
            if (HIWORD(wParam) == BN_CLICKED && IsWindowEnabled(control(IDC_CMDCHANGE)))
                cmdChange_Click();
            return TRUE;
        case IDC_CMDSET:
            if (HIWORD(wParam) == BN_CLICKED)
                cmdSet_Click();
            return TRUE;
        case IDOK:
        case IDCANCEL:
            // Enter without a usable default button, and Escape: the main window has no
            // cancel button, and nothing happens.
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC: {
        const HWND label = reinterpret_cast<HWND>(lParam);
        const HDC dc = reinterpret_cast<HDC>(wParam);
        if (label == control(IDC_LBLVERSION_0)) {
            SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        if (label == control(IDC_LBLVERSION_1)) {
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        }
        return FALSE;
    }
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        layout();
        return TRUE;
    }
    case WM_CLOSE:
        Unload();
        return TRUE;
    case WM_ENDSESSION:
        // Logging off or shutting down: the close step runs as for any other close.
        if (wParam)
            Unload();
        return TRUE;
    }
    return FALSE;
}

} // namespace ui::win32
