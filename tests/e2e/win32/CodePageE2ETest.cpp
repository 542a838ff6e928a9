// trelvy.ini as a Japanese Windows machine writes it: ANSI code page 932 (Shift_JIS), CR LF.
// Run with Wine taking code page 932 for the test's locale (a ja_JP locale made by the build);
// on Windows, only where the system's ANSI code page is 932.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"
#include "ui/win32/support/Programs.h"

#include "core/ShellAnswers.h"
#include "core/StringTable.h"

#include <chrono>
#include <fstream>

namespace e2e {
namespace {

// Names and values in Shift_JIS. ソ and 表 end in the byte of a backslash (0x5C), which a
// reader that takes the file byte by byte would see as a path separator or an escape.
#define KAISHA                                                                                     \
    "\x89\xEF"                                                                                     \
    "\x8E\xD0" // 会社
#define SOFUTO                                                                                     \
    "\x83\x5C"                                                                                     \
    "\x83\x74"                                                                                     \
    "\x83\x67" // ソフト
#define KAIHATSU                                                                                   \
    "\x8A\x4A"                                                                                     \
    "\x94\xAD" // 開発
#define TANAKA                                                                                     \
    "\x93\x63"                                                                                     \
    "\x92\x86"          // 田中
#define HYOU "\x95\x5C" // 表
#define HONSHA                                                                                     \
    "\x96\x7B"                                                                                     \
    "\x8E\xD0" // 本社

class CodePageE2ETest : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!wine::running() && GetACP() != 932)
            GTEST_SKIP() << "needs a system whose ANSI code page is 932";
        ASSERT_EQ(GetACP(), 932u) << "Wine did not take code page 932: the test runs with "
                                     "LC_ALL=ja_JP.UTF-8 and the build's LOCPATH";
        // WWWC in a folder named ソフト: its path in trelvy.ini holds the byte 0x5C twice over.
        const core::Path folder = dir.root() / L"ソフト";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / L"wwwc.ini", std::ios::binary) << kWwwcBefore;
        const core::Bytes wwwcIni = dir.root().string() + "\\" SOFUTO "\\wwwc.ini";
        writeSettings("[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=" KAISHA
                      "\r\nPROFILE.1=" SOFUTO KAIHATSU "\r\nWWWC.INI=" +
                      wwwcIni +
                      "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=proxy.kaisha\r\npPort=8080\r\n"
                      "pNoCache=0\r\npUsePass=1\r\npUser=" TANAKA "\r\npPass=" HYOU "\r\n"
                      "[PROFILE.1]\r\nProxy=1\r\npServer=dev.proxy\r\npPort=3128\r\n"
                      "pNoCache=1\r\npUsePass=0\r\npUser=\r\npPass=\r\n");
        wwwcFile = folder / L"wwwc.ini";
    }

    core::Bytes switched() const {
        std::ifstream in(wwwcFile, std::ios::binary);
        return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    }

    core::Path wwwcFile;
};

TEST_F(CodePageE2ETest, JapaneseNamesAndValuesAreShownAndSwitchedAsTheyAre) {
    step("start trelvy.exe on the Shift_JIS trelvy.ini");
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"会社", L"ソフト開発"}));
    step("Change to 会社");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(switched(), "; WWWC\r\n[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=1\r\n"
                          "pServer=proxy.kaisha\r\npPort=8080\r\npNoCache=0\r\npUsePass=1\r\n"
                          "pUser=" TANAKA "\r\npPass=" HYOU "\r\n[Other]\r\nx=1\r\n")
        << "WWWC reads code page 932 as well: the bytes go over as they are";
}

TEST_F(CodePageE2ETest, AJapaneseNameOnTheCommandLineFindsItsProfile) {
    step("trelvy.exe /s /p ソフト");
    start({L"/s", L"/p", L"ソフト"});
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the switch showed a window";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(readIni(switched())["PROXY"]["pServer"], "dev.proxy");
}

TEST_F(CodePageE2ETest, ARenameIsSavedInShiftJisKeepingEveryOtherByte) {
    const core::Bytes before = settings();
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    step("open the settings and rename 会社 to 本社");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
    const HWND window = waitForSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::text(window, frmSet::txtUser), L"田中");
    ASSERT_TRUE(ui::chooseFromPopUp(window, frmSet::cmdMenu, {{WM_CHAR, L'r'}}));
    const HWND box =
        ui::waitForWindow(trelvy->id(), ui::kDialogClass, wide(core::strings::Str4003).c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::text(box, inputBox::text), L"会社");
    ASSERT_TRUE(ui::setText(box, inputBox::text, L"本社"));
    ASSERT_TRUE(ui::clickPosted(box, inputBox::ok));
    ASSERT_TRUE(ui::waitUntilGone(box));
    step("OK");
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window));
    core::Bytes expected = before;
    expected.replace(expected.find("PROFILE.0=" KAISHA), 14, "PROFILE.0=" HONSHA);
    EXPECT_EQ(settings(), expected) << "only the name changed, in code page 932, CR LF kept";
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"本社", L"ソフト開発"}));
}

#define PUROKISHI "\x83\x76\x83\x8D\x83\x4C\x83\x56"                            // プロキシ
#define NIHONGO_USER "\x93\xFA\x96\x7B\x8C\xEA\x83\x86\x81\x5B\x83\x55\x81\x5B" // 日本語ユーザー
#define GENZAI "\x8C\xBB\x8D\xDD"                                               // 現在

TEST_F(CodePageE2ETest, AddFromCurrentSettingsTakesWwwcsJapaneseValuesIn) {
    std::ofstream(wwwcFile, std::ios::binary)
        << "; WWWC\r\n[PROXY]\r\nProxy=1\r\npServer=" PUROKISHI ".example\r\npPort=8080\r\n"
           "pNoCache=1\r\npUsePass=1\r\npUser=" NIHONGO_USER "\r\npPass=" HYOU "\r\n";
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    step("open the settings and choose 現在の設定から追加(I)...");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
    const HWND window = waitForSettings();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ui::chooseFromPopUp(window, frmSet::cmdMenu, {{WM_CHAR, L'i'}}));
    const HWND box =
        ui::waitForWindow(trelvy->id(), ui::kDialogClass, wide(core::strings::Str4004).c_str());
    ASSERT_NE(box, nullptr) << "the name is asked as 追加(A)... asks it";
    EXPECT_EQ(ui::text(box, inputBox::prompt), wide(core::strings::Str4002));
    ASSERT_TRUE(ui::setText(box, inputBox::text, L"現在"));
    ASSERT_TRUE(ui::clickPosted(box, inputBox::ok));
    ASSERT_TRUE(ui::waitUntilGone(box));

    EXPECT_EQ(ui::entries(window, frmSet::cboSetName),
              (std::vector<std::wstring>{L"会社", L"ソフト開発", L"現在"}));
    EXPECT_EQ(ui::selection(window, frmSet::cboSetName), 2);
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUseProxy));
    EXPECT_EQ(ui::text(window, frmSet::txtServer), L"プロキシ.example");
    EXPECT_EQ(ui::text(window, frmSet::txtPort), L"8080");
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUseChach));
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUsePass));
    EXPECT_EQ(ui::text(window, frmSet::txtUser), L"日本語ユーザー");
    EXPECT_EQ(ui::text(window, frmSet::txtPass), L"表");
    step("Apply");
    ASSERT_TRUE(ui::click(window, frmSet::cmdCange));
    EXPECT_FALSE(ui::isEnabled(window, frmSet::cmdCange)) << "saved";
    const Ini ini = readIni(settings());
    EXPECT_EQ(ini.at("PROFILE").at("PROFILE.COUNT"), "2");
    EXPECT_EQ(ini.at("PROFILE").at("PROFILE.2"), GENZAI);
    EXPECT_EQ(ini.at("PROFILE.2"),
              (std::map<std::string, std::string>{{"Proxy", "1"},
                                                  {"pServer", PUROKISHI ".example"},
                                                  {"pPort", "8080"},
                                                  {"pNoCache", "1"},
                                                  {"pUsePass", "1"},
                                                  {"pUser", NIHONGO_USER},
                                                  {"pPass", HYOU}}))
        << "in code page 932, as trelvy.ini is";
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"会社", L"ソフト開発", L"現在"}));
}

// trelvy.ini as the Linux build writes it, carried to a Japanese Windows machine: UTF-8 with LF
// line ends, here with a byte-order mark too. It reads as UTF-8, keeps its encoding and its mark
// when saved, and a switch writes WWWC's code page 932, never UTF-8 bytes.
#define KAISHA_PROXY_UTF8                                                                          \
    "\xE4\xBC\x9A\xE7\xA4\xBE"                                                                     \
    "\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xAD\xE3\x82\xB7" // 会社プロキシ
#define KAISHA_PROXY                                                                               \
    "\x89\xEF\x8E\xD0"                                                                             \
    "\x83\x76\x83\x8D\x83\x4C\x83\x56"         // 会社プロキシ in CP932
#define JITAKU_UTF8 "\xE8\x87\xAA\xE5\xAE\x85" // 自宅
#define JITAKU "\x8E\xA9\x91\xEE"              // 自宅 in CP932
#define TANAKA_UTF8 "\xE7\x94\xB0\xE4\xB8\xAD" // 田中
#define SUZUKI_UTF8 "\xE9\x88\xB4\xE6\x9C\xA8" // 鈴木

class Utf8SettingsE2ETest : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!wine::running() && GetACP() != 932)
            GTEST_SKIP() << "needs a system whose ANSI code page is 932";
        ASSERT_EQ(GetACP(), 932u) << "Wine did not take code page 932: the test runs with "
                                     "LC_ALL=ja_JP.UTF-8 and the build's LOCPATH";
        const std::string wwwcIni = writeWwwc(kWwwcBefore);
        writeSettings("\xEF\xBB\xBF[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=" KAISHA_PROXY_UTF8
                      "\nPROFILE.1=" JITAKU_UTF8 "\nWWWC.INI=" +
                      wwwcIni +
                      "\n[PROFILE.0]\nProxy=1\npServer=proxy.kaisha\npPort=8080\npNoCache=0\n"
                      "pUsePass=1\npUser=" TANAKA_UTF8 "\npPass=pw\n"
                      "[PROFILE.1]\nProxy=0\npServer=\npPort=0\npNoCache=0\npUsePass=0\n"
                      "pUser=\npPass=\n");
    }

    // trelvy.exe --list with its output into a pipe, as a script reads it.
    std::string list() {
        ::Pipe output;
        const ::Program program(L"\"" + exe() + L"\" --list", dir.root().wstring(),
                                output.writeEnd(), nullptr);
        output.closeWriteEnd();
        EXPECT_EQ(program.wait(std::chrono::seconds(60)), 0);
        return output.readAll();
    }
};

TEST_F(Utf8SettingsE2ETest, NamesListAndSwitchAsLinuxWroteThemAndWwwcGetsCp932) {
    step("trelvy.exe --list");
    EXPECT_EQ(list(), KAISHA_PROXY "\r\n" JITAKU "\r\n") << "in the console's code page, 932";

    step("trelvy.exe /s /p 会社プロキシ");
    start({L"/s", L"/p", L"会社プロキシ"});
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the switch showed a window";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(wwwc(), "; WWWC\r\n[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=1\r\n"
                      "pServer=proxy.kaisha\r\npPort=8080\r\npNoCache=0\r\npUsePass=1\r\n"
                      "pUser=" TANAKA "\r\npPass=pw\r\n[Other]\r\nx=1\r\n")
        << "WWWC's file in code page 932 alone";
}

TEST_F(Utf8SettingsE2ETest, TheWindowsShowTheNamesAndApplyKeepsTheFileUtf8) {
    const core::Bytes before = settings();
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"会社プロキシ", L"自宅"}));
    step("open the settings and make 鈴木 the user of 会社プロキシ");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
    const HWND window = waitForSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::entries(window, frmSet::cboSetName),
              (std::vector<std::wstring>{L"会社プロキシ", L"自宅"}));
    EXPECT_EQ(ui::text(window, frmSet::txtUser), L"田中");
    ASSERT_TRUE(ui::setText(window, frmSet::txtUser, L"鈴木"));
    step("a server that WWWC's code page cannot hold is refused as it is typed");
    ASSERT_TRUE(ui::type(window, frmSet::txtServer, L"\u00e4"));
    EXPECT_EQ(ui::text(window, frmSet::txtServer), L"proxy.kaisha");
    step("Apply");
    ASSERT_TRUE(ui::click(window, frmSet::cmdCange));
    EXPECT_FALSE(ui::isEnabled(window, frmSet::cmdCange)) << "saved";
    core::Bytes expected = before;
    expected.replace(expected.find("pUser=" TANAKA_UTF8), 12, "pUser=" SUZUKI_UTF8);
    EXPECT_EQ(settings(), expected) << "UTF-8 with its mark and LF kept, only the user changed";
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window));
}

// trelvy.exe --help, its output redirected to a file as a script does: the usage of the Windows
// program, in code page 932 with CR LF, and none of the Linux program's lines.
TEST_F(CodePageE2ETest, TheUsageIsTheWindowsPrograms) {
    const std::wstring file = dir.path("usage.txt").wstring();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring line = L"\"" + exe() + L"\" --help";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(exe().c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               dir.root().wstring().c_str(), &startup, &info));
    CloseHandle(output);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    DWORD status = 99;
    GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_EQ(status, 0u);

    const core::Bytes bytes = dir.read("usage.txt");
    std::wstring shown(bytes.size(), L'\0');
    shown.resize(static_cast<std::size_t>(
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                            shown.data(), static_cast<int>(shown.size()))));
    std::wstring expected;
    for (const char16_t c :
         core::usageText({core::strings::Str6001SwitchWindows, core::strings::Str6001EndWindows})) {
        if (c == u'\n')
            expected += L'\r';
        expected += static_cast<wchar_t>(c);
    }
    EXPECT_EQ(shown, expected);
    for (const std::u16string_view linuxLine :
         {core::strings::Str6001SwitchLinux, core::strings::Str6001EndLinux})
        EXPECT_EQ(shown.find(wide(linuxLine.substr(0, linuxLine.size() - 1))), std::wstring::npos);
}

} // namespace
} // namespace e2e
