// trelvy.exe --tray: its hidden window is sent what the notification area sends on a click, and
// the pop-up menu that follows is read back and worked as a user's click works it (the command
// posted to the window that owns the menu).
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include "core/StringTable.h"
#include "core/Tray.h"
#include "ui/win32/TrayIds.h"

#include <optional>
#include <string>

#ifndef TRELVY_WWWC_EXE
#error "TRELVY_WWWC_EXE names the stand-in for WWWC"
#endif
#ifndef TRELVY_MENU_READER
#error "TRELVY_MENU_READER names the DLL that reads a menu from inside its program"
#endif

namespace e2e {
namespace {

namespace tray = ::ui::win32::tray;
namespace strings = core::strings;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kRunValue = wide(core::trayAutostartName);
constexpr wchar_t kWwwcClass[] = L"WWWCWindowClass";

// One item of the menu as the system holds it.
struct Item {
    std::wstring caption; // empty for a separator
    UINT id = 0;
    bool checked = false;
    bool grayed = false;
    bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
    std::string caption;
    for (const wchar_t c : item.caption)
        caption += c < 0x80 ? static_cast<char>(c) : '?';
    return out << "{" << caption << " #" << item.id << (item.checked ? " checked" : "")
               << (item.grayed ? " grayed" : "") << "}";
}

std::optional<std::wstring> runValue() {
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue.c_str(), RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

void setRunValue(const std::wstring& data) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue.c_str(), REG_SZ, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// Every WWWC stand-in on the desktop, the ones started again by the program too.
std::vector<DWORD> wwwcProcesses() {
    std::vector<DWORD> found;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kWwwcClass, nullptr))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        found.push_back(process);
    }
    return found;
}

// The pop-up menu that process shows, read by MenuReader.cpp loaded into it.
std::vector<Item> readMenuInside(DWORD process) {
    constexpr DWORD room = 64 * 1024;
    const std::wstring name = L"Local\\TrelvyMenuReader" + std::to_wstring(process);
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, room, name.c_str());
    auto* text = mapping
                     ? static_cast<wchar_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
                     : nullptr;
    std::vector<Item> items;
    if (text) {
        const std::wstring dll = wine::windowsPath(TRELVY_MENU_READER);
        const std::size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
        const HANDLE target = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                              PROCESS_VM_OPERATION | PROCESS_VM_WRITE | SYNCHRONIZE,
                                          FALSE, process);
        void* remote = target ? VirtualAllocEx(target, nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                               PAGE_READWRITE)
                              : nullptr;
        // kernel32 stands at the same address in every process of the session.
        const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        if (remote && WriteProcessMemory(target, remote, dll.c_str(), bytes, nullptr)) {
            if (const HANDLE thread =
                    CreateRemoteThread(target, nullptr, 0, load, remote, 0, nullptr)) {
                WaitForSingleObject(thread, static_cast<DWORD>(kBound.count()));
                CloseHandle(thread);
            }
        }
        if (remote)
            VirtualFreeEx(target, remote, 0, MEM_RELEASE);
        if (target)
            CloseHandle(target);
        // "menu", then a line an item.
        std::wstring all(text, wcsnlen(text, room / sizeof(wchar_t)));
        if (all.starts_with(L"menu\n")) {
            std::size_t from = 5;
            while (from < all.size()) {
                const std::size_t end = all.find(L'\n', from);
                const std::wstring line = all.substr(from, end - from);
                from = end == std::wstring::npos ? all.size() : end + 1;
                std::vector<std::wstring> fields;
                std::size_t at = 0;
                for (int i = 0; i < 4; ++i) {
                    const std::size_t tab = line.find(L'\t', at);
                    fields.push_back(line.substr(at, tab - at));
                    at = tab == std::wstring::npos ? line.size() : tab + 1;
                }
                fields.push_back(line.substr(at));
                items.push_back({fields[4], static_cast<UINT>(std::stoul(fields[0])),
                                 fields[1] == L"1", fields[2] == L"1"});
            }
        }
        UnmapViewOfFile(text);
    }
    if (mapping)
        CloseHandle(mapping);
    return items;
}

class TrayE2ETest : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue.c_str());
        setUpProfiles();
        // WWWC has Home's settings.
        writeWwwc("; WWWC\r\n[Main]\r\nInterval=30\r\n" + kHomeProxy + "[Other]\r\nx=1\r\n");
        wwwcExe = dir.path("WWWC/wwwc.exe").wstring();
        ASSERT_TRUE(CopyFileW(wine::windowsPath(TRELVY_WWWC_EXE).c_str(), wwwcExe.c_str(), FALSE));
        ASSERT_TRUE(wwwcProcesses().empty()) << "a WWWC left over from elsewhere";
    }
    void TearDown() override {
        Session::TearDown();
        standIn.reset();
        // A WWWC that the program started again is no child of the test's.
        for (const DWORD process : wwwcProcesses()) {
            if (const HANDLE handle =
                    OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process)) {
                TerminateProcess(handle, 1);
                WaitForSingleObject(handle, 5000);
                CloseHandle(handle);
            }
        }
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue.c_str());
    }

    void startTray(const std::vector<std::wstring>& args = {L"--tray"}) {
        step("start trelvy.exe --tray");
        start(args);
        hidden = ui::waitForAnyWindow(trelvy->id(), tray::windowClass);
        ASSERT_NE(hidden, nullptr) << "the icon's hidden window did not appear";
    }

    // Sends what the notification area sends on a right click (version 4), reads the menu that
    // comes up from inside the program (MenuReader.cpp), and closes it again with Escape. Wine
    // ends a menu unseen when it reads a focus change late (a window that came and went just
    // before): such a menu is opened again.
    std::vector<Item> readMenu() {
        std::vector<Item> items;
        for (int attempt = 0; attempt < 3 && items.empty(); ++attempt) {
            PostMessageW(hidden, tray::callbackMessage, 0,
                         MAKELPARAM(WM_CONTEXTMENU, tray::iconId));
            const HWND menuWindow = ui::waitForWindow(trelvy->id(), ui::kMenuClass, nullptr);
            if (!menuWindow)
                break;
            items = readMenuInside(trelvy->id());
            PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            EXPECT_TRUE(ui::waitUntilGone(menuWindow));
        }
        EXPECT_FALSE(items.empty()) << "no menu came up, or it was not read";
        return items;
    }

    // The menu's item with this command, after it has been shown: a click on it posts the
    // command to the window that owns the menu.
    void choose(UINT command) {
        (void)readMenu();
        ASSERT_TRUE(PostMessageW(hidden, WM_COMMAND, MAKEWPARAM(command, 0), 0));
    }

    // The menu shown again until pred holds for its items (the icon looks at the files twice a
    // second); the last items read.
    template <typename Pred> std::vector<Item> menuOnce(Pred pred) {
        std::vector<Item> items;
        poll([&] {
            items = readMenu();
            return pred(items);
        });
        return items;
    }

    static std::vector<Item> menuFor(std::vector<Item> profiles, bool startAtLogin) {
        profiles.push_back({});
        profiles.push_back({wide(strings::TraySettings), tray::settingsCommand});
        profiles.push_back(
            {wide(strings::TrayStartAtLogin), tray::startAtLoginCommand, startAtLogin});
        profiles.push_back({});
        profiles.push_back({wide(strings::TrayQuit), tray::quitCommand});
        return profiles;
    }

    std::wstring wwwcExe;
    std::unique_ptr<Program> standIn;
    HWND hidden = nullptr;
};

constexpr UINT kOffice = tray::firstProfile;
constexpr UINT kHome = tray::firstProfile + 1;

// A profile chosen from the menu switches WWWC (closed without a question under /s, then
// started again), and the check follows both that switch and one made outside.
TEST_F(TrayE2ETest, ChoosingAProfileSwitchesAndTheCheckFollowsTheFiles) {
    standIn =
        std::make_unique<Program>(wwwcExe, std::vector<std::wstring>{}, dir.path("WWWC").wstring());
    ASSERT_NE(ui::waitForAnyWindow(standIn->id(), kWwwcClass), nullptr);
    ASSERT_NO_FATAL_FAILURE(startTray({L"--tray", L"/s"}));

    step("the menu with Home active");
    EXPECT_EQ(readMenu(), menuFor({{L"Office", kOffice}, {L"Home", kHome, true}}, false));

    step("Office chosen");
    ASSERT_NO_FATAL_FAILURE(choose(kOffice));
    const auto closed = standIn->waitForExit();
    ASSERT_TRUE(closed) << "WWWC was closed for the switch";
    EXPECT_TRUE(poll([&] { return wwwc().find(kOfficeProxy) != core::Bytes::npos; })) << wwwc();
    EXPECT_NE(wwwc().find("Saved=1"), core::Bytes::npos) << "WWWC saved before the switch";
    EXPECT_TRUE(poll([&] {
        const std::vector<DWORD> running = wwwcProcesses();
        return running.size() == 1 && running[0] != standIn->id();
    })) << "WWWC was started again";
    EXPECT_EQ(menuOnce([](const auto& items) { return items.size() > 1 && items[0].checked; }),
              menuFor({{L"Office", kOffice, true}, {L"Home", kHome}}, false));
    EXPECT_TRUE(trelvy->running()) << "the icon stays after a switch";

    step("trelvy.exe /s /p home from outside");
    Program outside(exe(), {L"/s", L"/p", L"home"}, dir.root().wstring());
    const auto status = outside.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(menuOnce([](const auto& items) { return items.size() > 1 && items[1].checked; }),
              menuFor({{L"Office", kOffice}, {L"Home", kHome, true}}, false));
}

// Without /s the question comes first; No leaves both files and WWWC as they were, and the icon
// keeps running.
TEST_F(TrayE2ETest, NoToTheQuestionLeavesEverythingAndTheIconStays) {
    standIn =
        std::make_unique<Program>(wwwcExe, std::vector<std::wstring>{}, dir.path("WWWC").wstring());
    ASSERT_NE(ui::waitForAnyWindow(standIn->id(), kWwwcClass), nullptr);
    ASSERT_NO_FATAL_FAILURE(startTray());
    const core::Bytes ini = wwwc();
    step("Office chosen, the question answered No");
    ASSERT_NO_FATAL_FAILURE(choose(kOffice));
    // Without the line that No ends the program: here it does not.
    EXPECT_EQ(answerMessageBox(IDNO).text, wide(strings::Str1001));
    EXPECT_EQ(readMenu(), menuFor({{L"Office", kOffice}, {L"Home", kHome, true}}, false))
        << "the icon answers again, nothing switched";
    EXPECT_TRUE(standIn->running());
    EXPECT_EQ(wwwc(), ini);
}

// One icon per user: a second --tray ends at once with status 0 and leaves the first; 終了(X)
// ends the first. Without trelvy.ini the menu says there are no profiles.
TEST_F(TrayE2ETest, SecondTrayEndsAtOnceAndQuitEndsTheFirst) {
    ASSERT_TRUE(DeleteFileW(dir.path("trelvy.ini").c_str()));
    ASSERT_NO_FATAL_FAILURE(startTray());
    EXPECT_EQ(readMenu(), menuFor({{wide(strings::TrayNoProfiles), 0, false, true}}, false));

    step("a second --tray");
    Program second(exe(), {L"--tray"}, dir.root().wstring());
    const auto secondStatus = second.waitForExit();
    ASSERT_TRUE(secondStatus) << "the second icon ends by itself";
    EXPECT_EQ(*secondStatus, 0u);
    EXPECT_TRUE(trelvy->running());

    step("終了(X)");
    ASSERT_NO_FATAL_FAILURE(choose(tray::quitCommand));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);

    step("--tray once the first has ended");
    ASSERT_NO_FATAL_FAILURE(startTray());
}

// 設定(S)... opens the settings window on the active profile, one at a time; 終了(X) while it is
// open leaves it to its user and ends the icon once it has closed.
TEST_F(TrayE2ETest, SettingsOpenOneAtATimeAndQuitWaitsForThem) {
    ASSERT_NO_FATAL_FAILURE(startTray());
    step("設定(S)...");
    ASSERT_NO_FATAL_FAILURE(choose(tray::settingsCommand));
    const HWND settings = waitForSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(ui::selection(settings, frmSet::cboSetName), 1) << "Home, the active profile";

    step("設定(S)... again, and 終了(X), with the settings window open");
    ASSERT_NO_FATAL_FAILURE(choose(tray::settingsCommand));
    ASSERT_NO_FATAL_FAILURE(choose(tray::quitCommand));
    // The menu, posted after the commands, comes once they have been handled.
    EXPECT_FALSE(readMenu().empty());
    int open = 0;
    for (const HWND window : ui::windowsOf(trelvy->id()))
        open += ui::text(window) == L"Marovin For WWWC - 設定";
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(trelvy->running());

    step("the settings window closed");
    ASSERT_TRUE(ui::clickPosted(settings, frmSet::cmdCancel));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the icon ended after the settings window";
    EXPECT_EQ(*status, 0u);
}

// ログイン時に起動 writes the user's Run value that starts this copy of the program with --tray,
// and removes it; a value that starts another copy is not this one's.
TEST_F(TrayE2ETest, StartAtLoginWritesAndRemovesTheRunValue) {
    // A profile whose name has an access key's "&", and WWWC matching none.
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=R&D\r\nWWWC.INI=" + wwwcPath() +
                  "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=rd\r\npPort=1\r\n");
    ASSERT_NO_FATAL_FAILURE(setRunValue(L"\"C:\\elsewhere\\trelvy.exe\" --tray"));
    ASSERT_NO_FATAL_FAILURE(startTray());
    const std::vector<Item> off = menuFor({{L"R&&D", kOffice}}, false);
    const std::vector<Item> on = menuFor({{L"R&&D", kOffice}}, true);
    EXPECT_EQ(readMenu(), off) << "another copy's value";

    step("ログイン時に起動 checked");
    ASSERT_NO_FATAL_FAILURE(choose(tray::startAtLoginCommand));
    const std::wstring command = L"\"" + exe() + L"\" --tray";
    EXPECT_TRUE(poll([&] { return runValue() == command; })) << "the Run value";
    EXPECT_EQ(readMenu(), on);

    step("ログイン時に起動 unchecked");
    ASSERT_NO_FATAL_FAILURE(choose(tray::startAtLoginCommand));
    EXPECT_TRUE(poll([&] { return !runValue(); })) << "the Run value removed";
    EXPECT_EQ(readMenu(), off);
}

} // namespace
} // namespace e2e
