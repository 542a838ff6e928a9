// What lies beside trelvy.exe, or cannot: a DLL that someone planted under a system DLL's name,
// and a program folder that the user cannot write, as C:\Program Files is.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include "core/StringTable.h"
#include "platform/win32/support/LockedFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef TRELVY_PLANTED_DLL
#error "TRELVY_PLANTED_DLL names the comdlg32.dll that the test plants"
#endif

namespace e2e {
namespace {

namespace strings = core::strings;

const std::wstring kSetPath = L"wwwc.ini ファイルのパスを設定してください。";

core::Bytes bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProgramFolderE2ETest : public Session {
protected:
    // The main window of the running program, and its settings window opened over it.
    void openSettings() {
        main = waitForMainWindow();
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
        window = waitForSettings();
        ASSERT_NE(window, nullptr) << "the settings window did not appear";
    }

    HWND main = nullptr;
    HWND window = nullptr;
};

// Wine told to take a native comdlg32.dll before its own for trelvy.exe, as WINEDLLOVERRIDES
// comdlg32=n,b would (Wine reads that variable from the Unix environment alone, which a
// program started from here does not get from us): the way a real Windows takes the first
// comdlg32.dll that its search finds. Gone again with the object.
class NativeComdlgFirst {
public:
    NativeComdlgFirst() {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        static constexpr wchar_t order[] = L"native,builtin";
        m_set = RegSetValueExW(key, L"comdlg32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                               sizeof order) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~NativeComdlgFirst() {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\trelvy.exe");
    }
    NativeComdlgFirst(const NativeComdlgFirst&) = delete;
    NativeComdlgFirst& operator=(const NativeComdlgFirst&) = delete;
    bool set() const { return m_set; }

private:
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\trelvy.exe\\DllOverrides";
    bool m_set = false;
};

// A Downloads folder holds the portable zip's program beside whatever else was downloaded. A
// comdlg32.dll there is not what "..." loads, even where native DLLs come first. The planted
// one leaves a mark beside itself when it is loaded.
TEST_F(ProgramFolderE2ETest, ADllBesideTheProgramIsNeverLoaded) {
    if (!wine::running())
        GTEST_SKIP() << "the load order is Wine's";
    setUpProfiles();
    ASSERT_TRUE(CopyFileW(wine::windowsPath(TRELVY_PLANTED_DLL).c_str(),
                          dir.path("comdlg32.dll").wstring().c_str(), FALSE));
    const NativeComdlgFirst nativeFirst;
    ASSERT_TRUE(nativeFirst.set());
    step("start trelvy.exe beside a planted comdlg32.dll, press Settings and ...");
    start();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdRef));
    // The planted DLL has no dialog to show: the program then says that no path was chosen.
    HWND dialog = nullptr;
    HWND box = nullptr;
    ASSERT_TRUE(poll([&] {
        dialog = ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"wwwc.ini の選択", {window},
                                   Millis(0));
        box = dialog ? nullptr : ui::waitForMessageBox(trelvy->id(), Millis(0));
        return dialog || box;
    })) << "neither the open-file dialog nor a box came";
    EXPECT_FALSE(std::filesystem::exists(dir.path("planted-dll-loaded")))
        << "the comdlg32.dll beside the program was loaded";
    EXPECT_NE(dialog, nullptr) << "the system's open-file dialog did not come";

    step("cancel the dialog and the question");
    if (dialog) {
        ASSERT_TRUE(ui::answer(dialog, IDCANCEL));
    }
    EXPECT_EQ(answerMessageBox(IDNO).text, kSetPath);
}

// Installed where the user cannot write and run without a trelvy.ini of its own there, the
// program keeps its settings in the user's own folder: the profiles made in the settings window
// are saved, and the window's place too. A trelvy.ini that lies beside the program all the same
// is still the one used.
TEST_F(ProgramFolderE2ETest, AProgramFolderThatTakesNoFilesKeepsTrelvyIniInTheUsersFolder) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
    const std::filesystem::path userFolder = std::filesystem::path(appData) / L"Marovin For WWWC";
    const std::filesystem::path userIni = userFolder / L"trelvy.ini";
    std::error_code ignored;
    std::filesystem::remove_all(userFolder, ignored);
    const std::filesystem::path program = dir.path("Program Files") / "Marovin For WWWC";
    std::filesystem::create_directories(program);
    ASSERT_TRUE(CopyFileW(exe().c_str(), (program / L"trelvy.exe").c_str(), FALSE));
    const auto startInstalled = [&] {
        trelvy = std::make_unique<Program>((program / L"trelvy.exe").wstring(),
                                           std::vector<std::wstring>{}, dir.root().wstring());
        ASSERT_TRUE(trelvy->started());
    };
    {
        const LockedFolder locked(program);
        if (!locked.locked())
            GTEST_SKIP() << "no folder here that this user cannot write";

        step("start the installed program, add Office in the settings window, OK");
        ASSERT_NO_FATAL_FAILURE(startInstalled());
        ASSERT_NO_FATAL_FAILURE(openSettings());
        ASSERT_TRUE(
            ui::chooseFromPopUp(window, frmSet::cmdMenu, {{WM_KEYDOWN, VK_END}, {WM_CHAR, L'\r'}}));
        const HWND input =
            ui::waitForWindow(trelvy->id(), ui::kDialogClass, wide(strings::Str4004).c_str());
        ASSERT_NE(input, nullptr) << "no input box";
        ASSERT_TRUE(ui::setText(input, inputBox::text, L"Office"));
        ASSERT_TRUE(ui::clickPosted(input, inputBox::ok));
        ASSERT_TRUE(ui::waitUntilGone(input));
        // The new profile's fields are enabled once the add has run to its end.
        ASSERT_TRUE(poll([&] { return ui::isEnabled(window, frmSet::chkUseProxy); }));
        ASSERT_TRUE(ui::click(window, frmSet::chkUseProxy));
        ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"proxy.office"));
        ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdOK));
        // No wwwc.ini is chosen yet: the question comes first, and No saves all the same.
        EXPECT_EQ(answerMessageBox(IDNO).text, kSetPath);
        ASSERT_TRUE(ui::waitUntilGone(window)) << "OK did not save";
        EXPECT_EQ(readIni(bytesOf(userIni))["PROFILE.0"]["pServer"], "proxy.office");

        step("close the main window");
        ASSERT_TRUE(poll([&] { return IsWindowEnabled(main) != FALSE; }));
        EXPECT_EQ(ui::entries(main, frmMain::cboSetName), std::vector<std::wstring>{L"Office"});
        ASSERT_TRUE(ui::close(main));
        ASSERT_EQ(trelvy->waitForExit(), std::optional<DWORD>(0));
    }
    EXPECT_EQ(dir.entries("Program Files/Marovin For WWWC"), std::vector<std::string>{"trelvy.exe"})
        << "nothing was written beside the program";
    const core::Bytes saved = bytesOf(userIni);
    Ini own = readIni(saved);
    EXPECT_EQ(own["PROFILE"]["PROFILE.0"], "Office") << saved;
    EXPECT_EQ(own["WINPOS"].count("Left"), 1u) << "the window's place is kept there too";

    // A trelvy.ini beside the program is read first, where it can be read.
    dir.write("Program Files/Marovin For WWWC/trelvy.ini",
              "[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Home\r\n");
    {
        const LockedFolder locked(program);
        ASSERT_TRUE(locked.locked());
        step("start it again beside a trelvy.ini of its own");
        ASSERT_NO_FATAL_FAILURE(startInstalled());
        main = waitForMainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(ui::entries(main, frmMain::cboSetName), std::vector<std::wstring>{L"Home"});
        ASSERT_TRUE(ui::close(main));
        ASSERT_TRUE(trelvy->waitForExit());
        trelvy.reset();
    }
    std::filesystem::remove_all(userFolder, ignored);
}

} // namespace
} // namespace e2e
