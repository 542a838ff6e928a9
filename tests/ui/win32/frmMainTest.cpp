#include "ui/win32/frmMain.h"
#include "ui/win32/ProgramIcon.h"
#include "ui/win32/Win32DialogBackend.h"
#include "ui/win32/Win32MessageBox.h"
#include "ui/win32/frmSet.h"
#include "ui/win32/resource.h"

#include "core/CommandLineRun.h"
#include "core/IniStore.h"
#include "core/StringTable.h"
#include "core/support/InstantClock.h"
#include "core/support/NoPeerWindows.h"
#include "core/support/TempFolder.h"
#include "platform/win32/Win32CodePages.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32TextCase.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

using ui::win32::frmMain;

// The main window made in the test from its template and driven by window messages, over a
// trelvy.ini in a scratch folder. WWWC is never running here.
namespace {

std::wstring wide(core::TextView text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

// The side of the icon that a window of this process shows (WM_GETICON, ICON_BIG or
// ICON_SMALL); 0 for none.
int iconSide(HWND window, WPARAM kind) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP colour{};
    const int side =
        info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour) ? colour.bmWidth : 0;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return side;
}

// Answers the first message box owned by owner with OK from another thread, and keeps its
// title and text: the box's own loop runs on the test's thread meanwhile.
class BoxAnswerer {
public:
    explicit BoxAnswerer(HWND owner)
        : m_thread([this, owner] {
              for (int i = 0; i < 3000 && !m_done; ++i) {
                  HWND box = nullptr;
                  while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
                      DWORD process = 0;
                      GetWindowThreadProcessId(box, &process);
                      if (box != owner && GetWindow(box, GW_OWNER) == owner &&
                          process == GetCurrentProcessId() && IsWindowVisible(box)) {
                          title = textOf(box);
                          bigIcon = iconSide(box, ICON_BIG);
                          smallIcon = iconSide(box, ICON_SMALL);
                          text = textOf(GetDlgItem(box, 0xFFFF));
                          PostMessageW(box, WM_COMMAND, IDOK, 0);
                          m_done = true;
                          return;
                      }
                  }
                  Sleep(10);
              }
          }) {}
    ~BoxAnswerer() {
        m_done = true;
        m_thread.join();
    }

    std::wstring title;
    std::wstring text;
    int bigIcon = 0;
    int smallIcon = 0;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class frmMainTest : public ::testing::Test {
protected:
    frmMainTest()
        : store(files, clock),
          codePage(platform::win32::ansiCodePage()), app{GetModuleHandleW(nullptr),
                                                         store,
                                                         folder.path("trelvy.ini"),
                                                         codePage,
                                                         codePage,
                                                         textCase,
                                                         peers,
                                                         clock} {}

    void writeSettings(const std::string& extra = {}) {
        folder.write("trelvy.ini",
                     "[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=Office\r\nPROFILE.1=Home\r\n" +
                         extra + "[PROFILE.1]\r\nProxy=1\r\npServer=proxy.home\r\n");
    }
    int selected(const frmMain& form) const {
        return static_cast<int>(SendMessageW(form.control(IDC_CBOSETNAME), CB_GETCURSEL, 0, 0));
    }

    TempFolder folder;
    platform::win32::Win32FileSystem files;
    InstantClock clock;
    core::IniStore store;
    const core::CodePage codePage;
    const platform::win32::Win32TextCase textCase;
    NoPeerWindows peers;
    ui::win32::AppContext app;
};

TEST_F(frmMainTest, LoadsTheListTheCaptionsAndTheLayoutInTwips) {
    writeSettings();
    frmMain form(app, false);
    form.Load();
    ASSERT_TRUE(form.isLoaded());
    EXPECT_FALSE(IsWindowVisible(form.window()));

    EXPECT_EQ(form.profileNames(), (std::vector<core::Text>{u"Office", u"Home"}));
    EXPECT_EQ(selected(form), 0);
    EXPECT_TRUE(IsWindowEnabled(form.control(IDC_CMDCHANGE)));
    EXPECT_TRUE(IsWindowEnabled(form.control(IDC_CBOSETNAME)));

    EXPECT_EQ(textOf(form.window()), L"Marovin For WWWC");
    EXPECT_EQ(textOf(form.control(IDC_LBL_1)), L"設定名(&N) :");
    EXPECT_EQ(textOf(form.control(IDC_CMDCHANGE)), L"変更(&C)");
    EXPECT_EQ(textOf(form.control(IDC_CMDSET)), L"設定(&S)...");
    const std::wstring version =
        wide(core::joinLines(core::strings::Str2001, core::strings::Str2002));
    EXPECT_EQ(textOf(form.control(IDC_LBLVERSION_0)), version);
    EXPECT_EQ(textOf(form.control(IDC_LBLVERSION_1)), version);
    EXPECT_EQ(SendMessageW(form.window(), DM_GETDEFID, 0, 0),
              MAKELRESULT(IDC_CMDCHANGE, DC_HASDEFID));

    // 15 twips a pixel at 96 dpi: the client area and each control where the layout puts them.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    RECT client{};
    GetClientRect(form.window(), &client);
    // The table's width and height, or as much more as the version's lines need in their face
    // (the system's stand-in for the Japanese face may be wider than the design's).
    RECT lines{};
    GetWindowRect(form.control(IDC_LBLVERSION_1), &lines);
    MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&lines), 2);
    EXPECT_EQ(client.right, std::max<LONG>(px(3900), lines.right));
    EXPECT_EQ(client.bottom, std::max<LONG>(px(1440), lines.bottom));
    struct Row {
        int id;
        int left, top, width, height;
    };
    for (const Row& row :
         {Row{IDC_LBL_1, 240, 240, 975, 195}, Row{IDC_CMDCHANGE, 1680, 600, 975, 375},
          Row{IDC_CMDSET, 2700, 600, 975, 375}}) {
        RECT r{};
        GetWindowRect(form.control(row.id), &r);
        MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, px(row.left)) << row.id;
        EXPECT_EQ(r.top, px(row.top)) << row.id;
        EXPECT_EQ(r.right - r.left, px(row.width)) << row.id;
        EXPECT_EQ(r.bottom - r.top, px(row.height)) << row.id;
    }
    // The normal copy of the version lies above the highlight-coloured one.
    for (HWND child = GetWindow(form.window(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == form.control(IDC_LBLVERSION_0))
            ADD_FAILURE() << "the highlight copy lies above the normal one";
        if (child == form.control(IDC_LBLVERSION_1))
            break;
    }
}

TEST_F(frmMainTest, WithoutProfilesTheListAndChangeAreDisabledAndOnlyAShownWindowStoresItsPlace) {
    {
        frmMain form(app, false);
        form.Load();
        EXPECT_TRUE(form.profileNames().empty());
        EXPECT_FALSE(IsWindowEnabled(form.control(IDC_CMDCHANGE)));
        EXPECT_FALSE(IsWindowEnabled(form.control(IDC_CBOSETNAME)));
        // Enter without a usable Change does nothing.
        SendMessageW(form.window(), WM_COMMAND, MAKEWPARAM(IDC_CMDCHANGE, BN_CLICKED), 0);
        SendMessageW(form.window(), WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(form.isLoaded());
        form.Unload();
    }
    // Never shown nor moved: its place means nothing, and no file is made for it.
    EXPECT_FALSE(std::filesystem::exists(folder.path("trelvy.ini")));

    frmMain form(app, false);
    form.Load();
    form.Show();
    SetWindowPos(form.window(), nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(form.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(folder.read("trelvy.ini"), "[WINPOS]\r\nLeft=1500\r\nTop=3000\r\n");
}

TEST_F(frmMainTest, AStoredPositionPlacesTheWindowAndOnlyANormalWindowWritesItsOwn) {
    writeSettings();
    folder.write("trelvy.ini", folder.read("trelvy.ini") + "[WINPOS]\r\nLeft=1500\r\nTop=3000\r\n");
    const core::Bytes before = folder.read("trelvy.ini");
    frmMain form(app, false);
    form.Load();
    RECT frame{};
    GetWindowRect(form.window(), &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 200);
    form.Unload();
    EXPECT_EQ(folder.read("trelvy.ini"), before);

    // Closed while minimized, the window keeps the place stored before.
    frmMain minimized(app, false);
    minimized.Load();
    minimized.Show();
    SetWindowPos(minimized.window(), nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(minimized.window(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(minimized.window()));
    SendMessageW(minimized.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(minimized.isLoaded());
    EXPECT_EQ(folder.read("trelvy.ini"), before);
}

// Another copy's main window, shown where this one would open: this one opens a title bar
// further right and down. A hidden one (a /p run) or one elsewhere is no reason to.
TEST_F(frmMainTest, ASecondCopysWindowOpensBesideTheFirstOne) {
    writeSettings("[WINPOS]\r\nLeft=1500\r\nTop=3000\r\n");
    frmMain first(app, false);
    first.Load();
    frmMain hidden(app, false);
    hidden.Load();
    RECT frame{};
    GetWindowRect(hidden.window(), &frame);
    EXPECT_EQ(frame.left, 100) << "a hidden window stands nowhere";
    EXPECT_EQ(frame.top, 200);

    first.Show();
    SetWindowPos(first.window(), nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frmMain second(app, false);
    second.Load();
    GetWindowRect(second.window(), &frame);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFIXEDFRAME);
    EXPECT_GT(step, 0);
    EXPECT_EQ(frame.left, 100 + step);
    EXPECT_EQ(frame.top, 200 + step);

    SetWindowPos(first.window(), nullptr, 400, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frmMain third(app, false);
    third.Load();
    GetWindowRect(third.window(), &frame);
    EXPECT_EQ(frame.left, 100) << "the first one was moved away";
    EXPECT_EQ(frame.top, 200);
}

TEST_F(frmMainTest, ChangeSwitchesTheChosenProfileAndUnloads) {
    writeSettings("WWWC.INI=" + folder.path("wwwc.ini").string() + "\r\n");
    folder.write("wwwc.ini", "[PROXY]\r\nProxy=0\r\n");
    frmMain form(app, false);
    form.Load();
    SendMessageW(form.control(IDC_CBOSETNAME), CB_SETCURSEL, 1, 0);
    SendMessageW(form.window(), WM_COMMAND, MAKEWPARAM(IDC_CMDCHANGE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(form.control(IDC_CMDCHANGE)));
    EXPECT_FALSE(form.isLoaded());
    EXPECT_TRUE(form.switchSucceeded());
    EXPECT_EQ(folder.read("wwwc.ini"), "[PROXY]\r\nProxy=1\r\npServer=proxy.home\r\npPort=\r\n"
                                       "pNoCache=\r\npUsePass=\r\npUser=\r\npPass=\r\n");
}

TEST_F(frmMainTest, ASwitchThatCannotBeMadeSaysWhyAndTheWindowStays) {
    struct Case {
        std::string wwwcIniLine;
        std::u16string message;
    };
    const Case cases[] = {
        {"", std::u16string(core::strings::Str3002)},
        {"WWWC.INI=" + folder.path("missing.ini").string() + "\r\n",
         core::joinLines(core::strings::Str3001, core::strings::Str3002)},
    };
    for (const Case& c : cases) {
        writeSettings(c.wwwcIniLine);
        frmMain form(app, false);
        form.Load();
        {
            BoxAnswerer answerer(form.window());
            form.PushButton();
            EXPECT_EQ(answerer.title, L"Marovin For WWWC");
            EXPECT_EQ(answerer.text, wide(c.message));
        }
        EXPECT_TRUE(form.isLoaded());
        EXPECT_FALSE(form.switchSucceeded());
        EXPECT_FALSE(std::filesystem::exists(folder.path("missing.ini")));
    }
}

// A key as the program's message loop hands it to the window.
bool press(frmMain& form, UINT message, WPARAM key) {
    MSG msg{GetFocus(), message, key, 0, 0, {}};
    return form.isDialogMessage(msg);
}

TEST_F(frmMainTest, KeysMoveInTabOrderReachTheListByItsAccessKeyAndEnterPressesChange) {
    writeSettings("WWWC.INI=" + folder.path("wwwc.ini").string() + "\r\n");
    folder.write("wwwc.ini", "[PROXY]\r\n");
    frmMain form(app, false);
    form.Load();
    form.Show();

    // The list, Change, Settings, and round again; the labels take no focus.
    const HWND order[] = {form.control(IDC_CBOSETNAME), form.control(IDC_CMDCHANGE),
                          form.control(IDC_CMDSET), form.control(IDC_CBOSETNAME)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetNextDlgTabItem(form.window(), order[i], FALSE), order[i + 1]) << i;

    SetFocus(form.control(IDC_CMDSET));
    EXPECT_TRUE(press(form, WM_SYSCHAR, L'n'));
    EXPECT_EQ(GetFocus(), form.control(IDC_CBOSETNAME));

    // Enter on the list presses the default button: the switch is made and the window goes.
    SendMessageW(form.control(IDC_CBOSETNAME), CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(press(form, WM_KEYDOWN, VK_RETURN));
    EXPECT_FALSE(form.isLoaded());
    EXPECT_NE(folder.read("wwwc.ini").find("pServer=proxy.home"), std::string::npos);
}

TEST_F(frmMainTest, TheSettingsWindowsAppliedListReplacesTheMainList) {
    frmMain form(app, false);
    form.Load();
    form.showAppliedProfiles({u"A", u"B"}, 1);
    EXPECT_EQ(form.profileNames(), (std::vector<core::Text>{u"A", u"B"}));
    EXPECT_EQ(selected(form), 1);
    EXPECT_TRUE(IsWindowEnabled(form.control(IDC_CMDCHANGE)));
    form.showAppliedProfiles({}, -1);
    EXPECT_FALSE(IsWindowEnabled(form.control(IDC_CMDCHANGE)));
    EXPECT_FALSE(IsWindowEnabled(form.control(IDC_CBOSETNAME)));
}

// Every window of the program carries its icon, for the title bar, the task bar and Alt+Tab:
// a box before any window (a /p run's), the main window, the settings window and a box over it.
TEST_F(frmMainTest, EveryWindowCarriesTheProgramsIcon) {
    ui::win32::showProgramIconOnEveryWindow(GetModuleHandleW(nullptr));
    const int big = GetSystemMetrics(SM_CXICON);
    const int small = GetSystemMetrics(SM_CXSMICON);
    {
        BoxAnswerer answer(nullptr);
        ui::win32::messageBox(nullptr, core::strings::Str3004, MB_ICONHAND);
        EXPECT_EQ(answer.bigIcon, big) << "a box without a window";
        EXPECT_EQ(answer.smallIcon, small) << "a box without a window";
    }

    writeSettings();
    frmMain form(app, false);
    form.Load();
    form.Show();
    EXPECT_EQ(iconSide(form.window(), ICON_BIG), big) << "the main window";
    EXPECT_EQ(iconSide(form.window(), ICON_SMALL), small) << "the main window";

    ui::win32::Win32DialogBackend dialogs;
    const HWND settings =
        ui::win32::createSettings(form.window(), app, form.profileNames(), 0, {}, dialogs);
    ASSERT_NE(settings, nullptr);
    ShowWindow(settings, SW_SHOW);
    EXPECT_EQ(iconSide(settings, ICON_BIG), big) << "the settings window";
    EXPECT_EQ(iconSide(settings, ICON_SMALL), small) << "the settings window";
    {
        BoxAnswerer answer(settings);
        ui::win32::messageBox(settings, core::strings::SetWwwcPath, MB_ICONINFORMATION);
        EXPECT_EQ(answer.bigIcon, big) << "a box over a window";
    }
    DestroyWindow(settings);
}

} // namespace
