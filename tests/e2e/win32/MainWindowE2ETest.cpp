// The main window and the switch, driven as a user drives them, and the switch from the command
// line as a shortcut starts it.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include "core/StringTable.h"

namespace e2e {
namespace {

namespace strings = core::strings;

const core::Bytes kHead = "; WWWC\r\n[Main]\r\nInterval=30\r\n";
const core::Bytes kTail = "[Other]\r\nx=1\r\n";

class MainWindowE2ETest : public Session {};

TEST_F(MainWindowE2ETest, PickAProfileAndChangeSwitchesWwwcAndEnds) {
    setUpProfiles();
    step("start trelvy.exe without arguments");
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr) << "the main window did not appear";
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"Office", L"Home"}));
    EXPECT_EQ(ui::selection(main, frmMain::cboSetName), 0);
    EXPECT_EQ(ui::defaultButton(main), frmMain::cmdChange) << "Enter presses Change";
    EXPECT_EQ(ui::text(main, frmMain::lblVersion0),
              wide(strings::Str2001) + wide(strings::CrLf) + wide(strings::Str2002));

    step("pick Home and press Change");
    ASSERT_TRUE(ui::pick(main, frmMain::cboSetName, 1));
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the program did not end after the switch";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(wwwc(), kHead + kHomeProxy + kTail);
    Ini after = readIni(settings());
    EXPECT_EQ(after["WINPOS"].count("Left"), 1u) << "the window's place is kept";
    EXPECT_EQ(after["WINPOS"].count("Top"), 1u);
}

// Another program (an automation tool, a screen reader) presses Change with a sent message: the
// switch unloads the window inside that message, and the program must end all the same instead
// of waiting in its message loop without a window.
TEST_F(MainWindowE2ETest, ChangePressedByAnotherProgramEndsTheProgramToo) {
    setUpProfiles();
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    step("send Change a click");
    ASSERT_TRUE(ui::click(main, frmMain::cmdChange));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the window is gone but the program still runs";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(wwwc(), kHead + kOfficeProxy + kTail);
}

TEST_F(MainWindowE2ETest, FirstStartWithoutSettingsOffersOnlyTheSettingsButton) {
    step("start trelvy.exe without trelvy.ini");
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(ui::entries(main, frmMain::cboSetName).empty());
    EXPECT_FALSE(ui::isEnabled(main, frmMain::cboSetName));
    EXPECT_FALSE(ui::isEnabled(main, frmMain::cmdChange));
    EXPECT_TRUE(ui::isEnabled(main, frmMain::cmdSet));
    EXPECT_FALSE(ui::click(main, frmMain::cmdChange)) << "a disabled button cannot be pressed";

    step("close the main window with its close box");
    ASSERT_TRUE(ui::close(main));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    const core::Bytes created = settings();
    EXPECT_EQ(created.rfind("[WINPOS]\r\nLeft=", 0), 0u) << created;
    EXPECT_NE(created.find("\r\nTop="), core::Bytes::npos) << created;
    EXPECT_EQ(created.find("PROFILE"), core::Bytes::npos) << created;
}

// A switch that cannot be made says why and leaves the window open and wwwc.ini as it was.
TEST_F(MainWindowE2ETest, ChangeWithoutAUsableWwwcIniSaysWhyAndStays) {
    const struct {
        const char* what;
        const char* pathLine;
        std::u16string message;
    } cases[] = {
        {"no path set", "WWWC.INI=\r\n", std::u16string(strings::Str3002)},
        {"no file at the path", "WWWC.INI=C:\\nowhere\\wwwc.ini\r\n",
         std::u16string(strings::Str3001) + std::u16string(strings::CrLf) +
             std::u16string(strings::Str3002)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUpProfiles();
        core::Bytes own = settings();
        const std::size_t from = own.find("WWWC.INI=");
        own.replace(from, own.find("\r\n", from) + 2 - from, c.pathLine);
        writeSettings(own);
        step(std::string("press Change with ") + c.what);
        start();
        const HWND main = waitForMainWindow();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
        const Box box = answerMessageBox(IDOK);
        EXPECT_EQ(box.text, wide(c.message));
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_TRUE(trelvy->running()) << "the main window stays";
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_EQ(wwwc(), kWwwcBefore);
        trelvy.reset();
    }
}

// A switch whose write to wwwc.ini fails says so with the file's path; the window stays.
TEST_F(MainWindowE2ETest, ChangeThatCannotWriteWwwcIniSaysSoAndStays) {
    setUpProfiles();
    const std::wstring path = wine::windowsPath(wwwcPath());
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    step("press Change with wwwc.ini read-only");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    const Box box = answerMessageBox(IDOK);
    EXPECT_EQ(box.text, wide(strings::WwwcNotWritten) + wide(strings::CrLf) + path);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(trelvy->running()) << "the main window stays";
    EXPECT_EQ(wwwc(), kWwwcBefore);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// trelvy.exe /p name, as a desktop shortcut per profile starts it: no window, the switch, the
// end. A name is the start of a profile's name, in any case.
TEST_F(MainWindowE2ETest, CommandLineSwitchesWithoutAWindow) {
    const struct {
        std::vector<std::wstring> args;
        core::Bytes proxy;
    } cases[] = {
        {{L"/p", L"home"}, kHomeProxy},
        {{L"/s", L"/p", L"OFFICE"}, kOfficeProxy},
        {{L"/p", L"Ho", L"/s"}, kHomeProxy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        setUpProfiles();
        step("switch from the command line");
        start(c.args);
        const auto status = trelvy->waitForExit();
        ASSERT_TRUE(status) << "a command-line switch shows no window and ends by itself";
        EXPECT_EQ(*status, 0u);
        EXPECT_EQ(wwwc(), kHead + c.proxy + kTail);
    }
}

TEST_F(MainWindowE2ETest, UnknownProfileOnTheCommandLineSaysSoAndExitsOne) {
    setUpProfiles();
    step("start with /p lab");
    start({L"/p", L"lab"});
    const Box box = answerMessageBox(IDOK);
    EXPECT_EQ(box.text, wide(strings::Str3004));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1u);
    EXPECT_EQ(wwwc(), kWwwcBefore);
}

// Settings opens its window modally over the main window; closing it gives the main window back.
TEST_F(MainWindowE2ETest, SettingsOpensModallyOverTheMainWindow) {
    setUpProfiles();
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    step("press Settings");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
    const HWND window = waitForSettings();
    ASSERT_NE(window, nullptr) << "the settings window did not appear";
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main window waits for the settings";
    RECT mainPlace{}, settingsPlace{};
    GetWindowRect(main, &mainPlace);
    GetWindowRect(window, &settingsPlace);
    // 300 twips right of and below the main window, in this screen's pixels.
    const HDC screen = GetDC(nullptr);
    const int offsetX = MulDiv(300, GetDeviceCaps(screen, LOGPIXELSX), 1440);
    const int offsetY = MulDiv(300, GetDeviceCaps(screen, LOGPIXELSY), 1440);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(settingsPlace.left - mainPlace.left, offsetX);
    EXPECT_EQ(settingsPlace.top - mainPlace.top, offsetY);

    step("close the settings with Cancel");
    ASSERT_TRUE(ui::click(window, frmSet::cmdCancel));
    ASSERT_TRUE(ui::waitUntilGone(window));
    EXPECT_TRUE(poll([&] { return IsWindowEnabled(main) != FALSE; }));
    EXPECT_TRUE(trelvy->running());
}

} // namespace
} // namespace e2e
