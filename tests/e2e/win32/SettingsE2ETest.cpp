// The settings window as a user works it: its fields, Apply, OK and Cancel, the profile menu
// with its input boxes and question, and the chooser of wwwc.ini.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include "core/StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace strings = core::strings;

const std::wstring kSetPath = L"wwwc.ini ファイルのパスを設定してください。";

class SettingsE2ETest : public Session {
protected:
    // Starts trelvy.exe and opens its settings window with Settings.
    void openSettings() {
        step("start trelvy.exe and press Settings");
        if (!trelvy)
            start();
        main = waitForMainWindow();
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdSet));
        window = waitForSettings();
        ASSERT_NE(window, nullptr) << "the settings window did not appear";
    }

    // Chooses an item of the profile menu (構成(N) >) from the keyboard.
    void chooseFromMenu(int item) {
        std::vector<ui::MenuKey> keys;
        if (item == frmSet::mnuRename)
            keys = {{WM_CHAR, L'r'}};
        else if (item == frmSet::mnuDelete)
            keys = {{WM_CHAR, L'd'}};
        else // 追加(A)... has no access key: it is the last item, which End reaches. Enter goes
             // as its character: a posted key-down reaches the menu only through a translation
             // that depends on the keyboard's state.
            keys = {{WM_KEYDOWN, VK_END}, {WM_CHAR, L'\r'}};
        ASSERT_TRUE(ui::chooseFromPopUp(window, frmSet::cmdMenu, keys))
            << "the profile menu did not come up and go";
    }

    // Answers the input box of rename or add: its prompt and default text read back, then the
    // answer typed and OK pressed, or Cancel pressed when answer is null.
    void answerInputBox(const std::wstring& title, std::u16string_view prompt,
                        const std::wstring& shown, const wchar_t* answer) {
        const HWND box = ui::waitForWindow(trelvy->id(), ui::kDialogClass, title.c_str());
        ASSERT_NE(box, nullptr) << "no input box";
        EXPECT_EQ(ui::text(box, inputBox::prompt), wide(prompt));
        EXPECT_EQ(ui::text(box, inputBox::text), shown);
        if (answer) {
            ASSERT_TRUE(ui::setText(box, inputBox::text, answer));
            ASSERT_TRUE(ui::clickPosted(box, inputBox::ok));
        } else {
            ASSERT_TRUE(ui::clickPosted(box, inputBox::cancel));
        }
        ASSERT_TRUE(ui::waitUntilGone(box));
    }

    std::vector<std::wstring> names() const { return ui::entries(window, frmSet::cboSetName); }

    HWND main = nullptr;
    HWND window = nullptr;
};

// WWWC's own file as a user has it: comments, other sections, spacing, and a PROXY section that
// holds some of the seven keys between lines of its own.
const core::Bytes kWwwcOfAUser = "; WWWC \xe8\xa8\xad\xe5\xae\x9a\r\n"
                                 "[Main]\r\n"
                                 "Interval = 30\r\n"
                                 "\r\n"
                                 "[PROXY]\r\n"
                                 "Proxy=0\r\n"
                                 "pServer=old.proxy\r\n"
                                 "; port of the old proxy\r\n"
                                 "pPort=8000\r\n"
                                 "Timeout=10\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "pServer=not.this.one\r\n"
                                 "x=1\r\n";
// The same file after the switch to Home: its keys replaced where they stood, the missing ones
// added after the section's last entry, every other line as it was.
const core::Bytes kWwwcSwitchedToHome = "; WWWC \xe8\xa8\xad\xe5\xae\x9a\r\n"
                                        "[Main]\r\n"
                                        "Interval = 30\r\n"
                                        "\r\n"
                                        "[PROXY]\r\n"
                                        "Proxy=1\r\n"
                                        "pServer=10.0.0.1\r\n"
                                        "; port of the old proxy\r\n"
                                        "pPort=3128\r\n"
                                        "Timeout=10\r\n"
                                        "pNoCache=0\r\n"
                                        "pUsePass=1\r\n"
                                        "pUser=hanako\r\n"
                                        "pPass=s3cret!x\r\n"
                                        "\r\n"
                                        "[Other]\r\n"
                                        "pServer=not.this.one\r\n"
                                        "x=1\r\n";

TEST_F(SettingsE2ETest, NewUserSetsUpTwoProfilesAndSwitchesToTheSecond) {
    const std::string path = writeWwwc(kWwwcOfAUser);
    step("start trelvy.exe for the first time");
    start();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const auto add = [&](const wchar_t* name) {
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
        ASSERT_NO_FATAL_FAILURE(
            answerInputBox(wide(strings::Str4004), strings::Str4002, L"", name));
        // The input box goes before the add has run to its end, which enables the fields.
        ASSERT_TRUE(poll([&] { return ui::isEnabled(window, frmSet::chkUseProxy); }));
    };
    step("add Office: proxy, server, port, no cache");
    ASSERT_NO_FATAL_FAILURE(add(L"Office"));
    ASSERT_TRUE(ui::click(window, frmSet::chkUseProxy));
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"proxy.office.example"));
    ASSERT_TRUE(ui::setText(window, frmSet::txtPort, L"8080"));
    ASSERT_TRUE(ui::click(window, frmSet::chkUseChach));
    step("add Home: proxy, server, port, authentication, user, password");
    ASSERT_NO_FATAL_FAILURE(add(L"Home"));
    ASSERT_TRUE(ui::click(window, frmSet::chkUseProxy));
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"10.0.0.1"));
    ASSERT_TRUE(ui::setText(window, frmSet::txtPort, L"3128"));
    ASSERT_TRUE(ui::click(window, frmSet::chkUsePass));
    ASSERT_TRUE(ui::setText(window, frmSet::txtUser, L"hanako"));
    ASSERT_TRUE(ui::setText(window, frmSet::txtPass, L"s3cret!x"));

    step("choose wwwc.ini with ...");
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdRef));
    const HWND dialog =
        ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"wwwc.ini の選択", {window});
    ASSERT_NE(dialog, nullptr);
    const int nameBox =
        ui::control(dialog, openFile::fileName) ? openFile::fileName : openFile::fileNameOld;
    ASSERT_TRUE(ui::setText(dialog, nameBox, wine::windowsPath(path)));
    ASSERT_TRUE(ui::answer(dialog, IDOK));

    step("pick Office, OK");
    ASSERT_TRUE(poll([&] { return IsWindowEnabled(window) != FALSE; }));
    ASSERT_TRUE(ui::pick(window, frmSet::cboSetName, 0));
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window));

    step("pick Home in the main window, Change");
    ASSERT_TRUE(poll([&] { return IsWindowEnabled(main) != FALSE; }));
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"Office", L"Home"}));
    EXPECT_EQ(ui::selection(main, frmMain::cboSetName), 0);
    ASSERT_TRUE(ui::pick(main, frmMain::cboSetName, 1));
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status) << "the program did not end after the switch";
    EXPECT_EQ(*status, 0u);

    step("check wwwc.ini and trelvy.ini");
    EXPECT_EQ(wwwc(), kWwwcSwitchedToHome);
    Ini own = readIni(settings());
    EXPECT_EQ(own["PROFILE"]["PROFILE.COUNT"], "1");
    EXPECT_EQ(own["PROFILE"]["PROFILE.0"], "Office");
    EXPECT_EQ(own["PROFILE"]["PROFILE.1"], "Home");
    EXPECT_EQ(own["PROFILE"]["WWWC.INI"], path);
    using Section = std::map<std::string, std::string>;
    EXPECT_EQ(own["PROFILE.0"], (Section{{"Proxy", "1"},
                                         {"pServer", "proxy.office.example"},
                                         {"pPort", "8080"},
                                         {"pNoCache", "1"},
                                         {"pUsePass", "0"},
                                         {"pUser", ""},
                                         {"pPass", ""}}));
    EXPECT_EQ(own["PROFILE.1"], (Section{{"Proxy", "1"},
                                         {"pServer", "10.0.0.1"},
                                         {"pPort", "3128"},
                                         {"pNoCache", "0"},
                                         {"pUsePass", "1"},
                                         {"pUser", "hanako"},
                                         {"pPass", "s3cret!x"}}));
    EXPECT_EQ(own["WINPOS"].count("Left"), 1u) << "the main window's place is kept on the way out";
}

TEST_F(SettingsE2ETest, EditsReachTrelvyIniOnApplyAndOkAndNotOnCancel) {
    setUpProfiles();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    step("read Office's fields");
    EXPECT_EQ(ui::text(window, frmSet::txtWWWC), wine::windowsPath(wwwcPath()));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Office", L"Home"}));
    EXPECT_EQ(ui::selection(window, frmSet::cboSetName), 0);
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUseProxy));
    EXPECT_EQ(ui::text(window, frmSet::txtServer), L"proxy.office");
    EXPECT_EQ(ui::text(window, frmSet::txtPort), L"8080");
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUseChach));
    EXPECT_TRUE(ui::isChecked(window, frmSet::chkUsePass));
    EXPECT_EQ(ui::text(window, frmSet::txtUser), L"taro");
    EXPECT_NE(ui::passwordChar(window, frmSet::txtPass), L'\0') << "the password is masked";
    EXPECT_FALSE(ui::isEnabled(window, frmSet::cmdCange)) << "nothing to apply yet";

    step("change the server and apply");
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"new.example"));
    EXPECT_TRUE(ui::isEnabled(window, frmSet::cmdCange)) << "an edit enables Apply";
    ASSERT_TRUE(ui::click(window, frmSet::cmdCange));
    EXPECT_EQ(readIni(settings())["PROFILE.0"]["pServer"], "new.example");
    EXPECT_FALSE(ui::isEnabled(window, frmSet::cmdCange));

    step("change the user, then Cancel");
    const core::Bytes applied = settings();
    ASSERT_TRUE(ui::setText(window, frmSet::txtUser, L"jiro"));
    ASSERT_TRUE(ui::click(window, frmSet::cmdCancel));
    ASSERT_TRUE(ui::waitUntilGone(window));
    EXPECT_EQ(settings(), applied) << "Cancel saves nothing";

    ASSERT_NO_FATAL_FAILURE(openSettings());
    EXPECT_EQ(ui::text(window, frmSet::txtUser), L"taro") << "the cancelled edit is gone";
    step("type a port through the box's filter");
    ASSERT_TRUE(ui::setText(window, frmSet::txtPort, L""));
    ASSERT_TRUE(ui::type(window, frmSet::txtPort, L"31a28"));
    EXPECT_EQ(ui::text(window, frmSet::txtPort), L"3128") << "the port box takes digits only";

    step("pick Home: its proxy box is clear and its fields disabled");
    ASSERT_TRUE(ui::pick(window, frmSet::cboSetName, 1));
    EXPECT_FALSE(ui::isChecked(window, frmSet::chkUseProxy));
    EXPECT_FALSE(ui::isEnabled(window, frmSet::txtServer));
    EXPECT_FALSE(ui::isEnabled(window, frmSet::txtUser));
    step("tick Home's proxy box, fill in the server, OK");
    ASSERT_TRUE(ui::click(window, frmSet::chkUseProxy));
    EXPECT_TRUE(ui::isEnabled(window, frmSet::txtServer));
    EXPECT_FALSE(ui::isEnabled(window, frmSet::txtUser)) << "no authentication asked for";
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"home.proxy"));
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window)) << "OK closes the window";
    Ini ini = readIni(settings());
    EXPECT_EQ(ini["PROFILE.0"]["pPort"], "3128")
        << "Office's edit followed it when Home was picked";
    EXPECT_EQ(ini["PROFILE.1"]["Proxy"], "1");
    EXPECT_EQ(ini["PROFILE.1"]["pServer"], "home.proxy");
    EXPECT_EQ(ui::selection(main, frmMain::cboSetName), 1) << "the main window shows Home chosen";

    step("switch to Home with Change");
    ASSERT_TRUE(poll([&] { return IsWindowEnabled(main) != FALSE; }));
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    const Ini proxy = readIni(wwwc());
    EXPECT_EQ(proxy.at("PROXY").at("Proxy"), "1");
    EXPECT_EQ(proxy.at("PROXY").at("pServer"), "home.proxy");
}

TEST_F(SettingsE2ETest, AddRenameAndDeleteThroughTheMenuTakeEffectOnApply) {
    setUpProfiles();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const core::Bytes before = settings();

    step("add Lab, after a cancelled try");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(answerInputBox(wide(strings::Str4004), strings::Str4002, L"", nullptr));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Office", L"Home"})) << "Cancel adds nothing";
    EXPECT_FALSE(ui::isEnabled(window, frmSet::cmdCange));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(answerInputBox(wide(strings::Str4004), strings::Str4002, L"", L"Lab"));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Office", L"Home", L"Lab"}));
    EXPECT_EQ(ui::selection(window, frmSet::cboSetName), 2);
    EXPECT_FALSE(ui::isChecked(window, frmSet::chkUseProxy)) << "the new profile is empty";
    EXPECT_EQ(ui::text(window, frmSet::txtPort), L"0");
    EXPECT_TRUE(ui::isEnabled(window, frmSet::cmdCange));

    step("rename Lab to Cafe");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuRename));
    ASSERT_NO_FATAL_FAILURE(
        answerInputBox(wide(strings::Str4003), strings::Str4001, L"Lab", L"Cafe"));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Office", L"Home", L"Cafe"}));

    step("delete Office: the question, No, then Yes");
    ASSERT_TRUE(ui::pick(window, frmSet::cboSetName, 0));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuDelete));
    Box question = answerMessageBox(IDNO);
    EXPECT_EQ(question.text, L"Office" + wide(strings::Str3003));
    EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(question.defaultButton, IDNO) << "Enter answers No";
    EXPECT_EQ(names().size(), 3u) << "No deletes nothing";
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuDelete));
    question = answerMessageBox(IDYES);
    EXPECT_EQ(question.text, L"Office" + wide(strings::Str3003));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Home", L"Cafe"}));
    EXPECT_EQ(ui::selection(window, frmSet::cboSetName), 0);
    EXPECT_FALSE(ui::isChecked(window, frmSet::chkUseProxy)) << "Home's values are shown";
    EXPECT_EQ(settings(), before) << "the list commands change trelvy.ini only on Apply";

    step("apply");
    ASSERT_TRUE(ui::click(window, frmSet::cmdCange));
    const Ini ini = readIni(settings());
    EXPECT_EQ(ini.at("PROFILE").at("PROFILE.COUNT"), "1");
    EXPECT_EQ(ini.at("PROFILE").at("PROFILE.0"), "Home");
    EXPECT_EQ(ini.at("PROFILE").at("PROFILE.1"), "Cafe");
    EXPECT_EQ(ini.at("PROFILE").count("PROFILE.2"), 0u);
    EXPECT_EQ(ini.count("PROFILE.2"), 0u);
    EXPECT_EQ(ini.at("PROFILE.0").at("Proxy"), "0");
    EXPECT_EQ(ini.at("PROFILE.1").at("pPort"), "0");
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName), (std::vector<std::wstring>{L"Home", L"Cafe"}))
        << "Apply refreshes the main window's list";
}

TEST_F(SettingsE2ETest, CancelLeavesTrelvyIniAsItWasAfterListCommands) {
    setUpProfiles();
    const core::Bytes before = settings();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    step("delete Office, add Lab, then Cancel");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuDelete));
    EXPECT_EQ(answerMessageBox(IDYES).text, L"Office" + wide(strings::Str3003));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(answerInputBox(wide(strings::Str4004), strings::Str4002, L"", L"Lab"));
    ASSERT_TRUE(ui::click(window, frmSet::cmdCancel));
    ASSERT_TRUE(ui::waitUntilGone(window));
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(ui::entries(main, frmMain::cboSetName),
              (std::vector<std::wstring>{L"Office", L"Home"}));
}

// Deleting the only profile leaves the window without profiles; Apply empties the main window.
TEST_F(SettingsE2ETest, DeletingTheLastProfileDisablesTheFieldsAndTheMainWindowsList) {
    const std::string path = writeWwwc(kWwwcBefore);
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Solo\r\nWWWC.INI=" + path +
                  "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=solo\r\n");
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuDelete));
    EXPECT_EQ(answerMessageBox(IDYES).text, L"Solo" + wide(strings::Str3003));
    EXPECT_TRUE(names().empty());
    for (const int id : {frmSet::cboSetName, frmSet::chkUseProxy, frmSet::txtServer,
                         frmSet::txtUser, frmSet::txtPass})
        EXPECT_FALSE(ui::isEnabled(window, id)) << "control " << id;
    for (const int id :
         {frmSet::cmdRef, frmSet::cmdMenu, frmSet::cmdOK, frmSet::cmdCancel, frmSet::cmdCange})
        EXPECT_TRUE(ui::isEnabled(window, id)) << "control " << id;
    EXPECT_EQ(ui::text(window, frmSet::txtServer), L"");
    step("OK");
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window));
    EXPECT_EQ(readIni(settings())["PROFILE"]["PROFILE.COUNT"], "-1");
    EXPECT_TRUE(ui::entries(main, frmMain::cboSetName).empty());
    EXPECT_FALSE(ui::isEnabled(main, frmMain::cboSetName));
    EXPECT_FALSE(ui::isEnabled(main, frmMain::cmdChange));
}

// "..." chooses wwwc.ini in the open-file dialog and stores the path at once; a cancelled
// dialog asks whether to choose again.
TEST_F(SettingsE2ETest, TheChooserStoresThePathAtOnceAndAsksAgainWhenCancelled) {
    setUpProfiles();
    core::Bytes own = settings();
    const std::size_t from = own.find("WWWC.INI=");
    own.erase(from, own.find("\r\n", from) + 2 - from);
    writeSettings(own);
    const std::string chosen = writeWwwc(kWwwcBefore);
    ASSERT_NO_FATAL_FAILURE(openSettings());
    EXPECT_EQ(ui::text(window, frmSet::txtWWWC), L"");

    step("press ..., cancel the dialog, answer Yes, cancel again, answer No");
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdRef));
    for (const int again : {IDYES, IDNO}) {
        const HWND dialog =
            ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"wwwc.ini の選択", {window});
        ASSERT_NE(dialog, nullptr) << "the open-file dialog did not appear";
        ASSERT_TRUE(ui::answer(dialog, IDCANCEL));
        const Box box = answerMessageBox(again);
        EXPECT_EQ(box.text, kSetPath);
        EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(box.defaultButton, IDYES);
    }
    EXPECT_TRUE(ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"wwwc.ini の選択", {window},
                                  Millis(300)) == nullptr)
        << "No ends the chooser";
    EXPECT_EQ(settings(), own);

    step("press ..., type the path, Open");
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdRef));
    const HWND dialog =
        ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"wwwc.ini の選択", {window});
    ASSERT_NE(dialog, nullptr);
    const int nameBox =
        ui::control(dialog, openFile::fileName) ? openFile::fileName : openFile::fileNameOld;
    ASSERT_TRUE(ui::setText(dialog, nameBox, wine::windowsPath(chosen)));
    ASSERT_TRUE(ui::clickPosted(dialog, IDOK));
    ASSERT_TRUE(ui::waitUntilGone(dialog));
    EXPECT_TRUE(poll([&] {
        return ui::text(window, frmSet::txtWWWC) == wine::windowsPath(chosen);
    })) << "the path box shows the chosen file";
    EXPECT_EQ(readIni(settings())["PROFILE"]["WWWC.INI"], chosen) << "stored at once";

    step("Cancel keeps the chosen path; Change then switches");
    ASSERT_TRUE(ui::click(window, frmSet::cmdCancel));
    ASSERT_TRUE(ui::waitUntilGone(window));
    EXPECT_EQ(readIni(settings())["PROFILE"]["WWWC.INI"], chosen);
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    ASSERT_TRUE(trelvy->waitForExit());
    EXPECT_EQ(readIni(wwwc())["PROXY"]["pServer"], "proxy.office");
}

// Apply without a path asks for one: No saves the profiles all the same.
TEST_F(SettingsE2ETest, ApplyWithoutAPathAsksAndSavesOnNo) {
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Office\r\n"
                  "[PROFILE.0]\r\nProxy=1\r\npServer=proxy.office\r\n");
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"other.proxy"));
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdCange));
    const Box box = answerMessageBox(IDNO);
    EXPECT_EQ(box.text, kSetPath);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(box.defaultButton, IDYES);
    EXPECT_TRUE(poll([&] { return readIni(settings())["PROFILE.0"]["pServer"] == "other.proxy"; }));
    EXPECT_TRUE(poll([&] { return !ui::isEnabled(window, frmSet::cmdCange); }));
    EXPECT_EQ(readIni(settings())["PROFILE"].count("WWWC.INI"), 0u);
}

// Two copies of trelvy.exe, the second started while the first shows its window, and the
// settings window open in each: fromA added and saved with OK in the first, then fromB in the
// second. The second save finds the first one's in trelvy.ini and asks; read again, with fromB
// added once more, both are kept. The second copy's main window opens beside the first one's.
TEST_F(SettingsE2ETest, TwoCopiesKeepEachOthersProfiles) {
    setUpProfiles();
    writeSettings(settings() + "[WINPOS]\r\nLeft=1500\r\nTop=1500\r\n");
    const auto names = [this] {
        Ini ini = readIni(settings());
        std::vector<std::string> found;
        const int count = std::atoi(ini["PROFILE"]["PROFILE.COUNT"].c_str()) + 1;
        for (int i = 0; i < count; ++i)
            found.push_back(ini["PROFILE"]["PROFILE." + std::to_string(i)]);
        return found;
    };
    using Names = std::vector<std::string>;

    step("start two copies and open the settings in each");
    ASSERT_NO_FATAL_FAILURE(openSettings());
    std::unique_ptr<Program> first = std::move(trelvy);
    const HWND mainA = main;
    const HWND settingsA = window;
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const HWND mainB = main;
    const HWND settingsB = window;
    RECT a{};
    RECT b{};
    GetWindowRect(mainA, &a);
    GetWindowRect(mainB, &b);
    EXPECT_GT(b.left - a.left, 0) << "the second main window hides the first";
    EXPECT_EQ(b.left - a.left, b.top - a.top) << "a title bar's height right and down";
    std::unique_ptr<Program> second = std::move(trelvy);

    step("add fromA in the first copy and press OK");
    trelvy = std::move(first);
    window = settingsA;
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(
        answerInputBox(wide(strings::Str4004), strings::Str4002, L"", L"fromA"));
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(settingsA));
    EXPECT_EQ(names(), (Names{"Office", "Home", "fromA"}));
    first = std::move(trelvy);

    step("add fromB in the second copy and press OK");
    trelvy = std::move(second);
    window = settingsB;
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(
        answerInputBox(wide(strings::Str4004), strings::Str4002, L"", L"fromB"));
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdOK));
    step("answer No to the question: read trelvy.ini again");
    const Box question = answerMessageBox(IDNO);
    EXPECT_EQ(question.text, L"設定ファイルがほかで変更されています。\r\n" +
                                 dir.path("trelvy.ini").wstring() +
                                 L"\r\nこの画面の設定で上書きしますか？\r\nいいえ "
                                 L"を選択すると、設定ファイルを読み直し、この画面での変更は破棄さ"
                                 L"れます。");
    std::vector<int> buttons = question.buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<int>{IDCANCEL, IDYES, IDNO}));
    EXPECT_EQ(question.defaultButton, IDCANCEL);
    EXPECT_TRUE(poll([&] {
        return ui::entries(window, frmSet::cboSetName) ==
               std::vector<std::wstring>{L"Office", L"Home", L"fromA"};
    })) << "the settings window reads trelvy.ini again";
    EXPECT_EQ(names(), (Names{"Office", "Home", "fromA"}));

    step("add fromB once more and press OK");
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(frmSet::mnuAdd));
    ASSERT_NO_FATAL_FAILURE(
        answerInputBox(wide(strings::Str4004), strings::Str4002, L"", L"fromB"));
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(settingsB)) << "OK did not close the second settings window";
    EXPECT_EQ(names(), (Names{"Office", "Home", "fromA", "fromB"}));
}

// An Apply that cannot write trelvy.ini says so with its path and leaves Apply enabled.
TEST_F(SettingsE2ETest, ApplyThatCannotSaveSaysSoAndStaysEnabled) {
    setUpProfiles();
    const std::wstring own = dir.path("trelvy.ini").wstring();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(SetFileAttributesW(own.c_str(), FILE_ATTRIBUTE_READONLY));
    const core::Bytes before = settings();
    step("edit the server, Apply with trelvy.ini read-only");
    ASSERT_TRUE(ui::setText(window, frmSet::txtServer, L"new.example"));
    ASSERT_TRUE(ui::clickPosted(window, frmSet::cmdCange));
    const Box box = answerMessageBox(IDOK);
    EXPECT_EQ(box.text, wide(strings::SettingsNotSaved) + wide(strings::CrLf) + own);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(poll([&] { return ui::isEnabled(window, frmSet::cmdCange); }))
        << "Apply stays enabled for another try";
    EXPECT_EQ(settings(), before);
    SetFileAttributesW(own.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A line copied from elsewhere brings its line break along; pasted (Ctrl+V) into the server and
// password boxes it arrives without it, and the switch carries the pasted values to wwwc.ini.
TEST_F(SettingsE2ETest, PastedLinesKeepNoLineBreak) {
    setUpProfiles();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const auto paste = [&](int box, const std::wstring& copied) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        const std::size_t size = (copied.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(memory), copied.c_str(), size);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        ASSERT_TRUE(ui::setText(window, box, L""));
        SendMessageW(ui::control(window, box), WM_PASTE, 0, 0);
    };
    step("paste a copied line into the server box and the password box");
    ASSERT_NO_FATAL_FAILURE(paste(frmSet::txtServer, L"new.example\r\n"));
    EXPECT_EQ(ui::text(window, frmSet::txtServer), L"new.example");
    ASSERT_NO_FATAL_FAILURE(paste(frmSet::txtPass, L"pasted-pw\r\n"));
    step("OK");
    ASSERT_TRUE(ui::click(window, frmSet::cmdOK));
    ASSERT_TRUE(ui::waitUntilGone(window)) << "the save failed and kept the window open";
    Ini ini = readIni(settings());
    EXPECT_EQ(ini["PROFILE.0"]["pServer"], "new.example");
    EXPECT_EQ(ini["PROFILE.0"]["pPass"], "pasted-pw");
    step("switch to Office");
    ASSERT_TRUE(poll([&] { return IsWindowEnabled(main) != FALSE; }));
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    ASSERT_TRUE(trelvy->waitForExit());
    Ini proxy = readIni(wwwc());
    EXPECT_EQ(proxy["PROXY"]["pServer"], "new.example");
    EXPECT_EQ(proxy["PROXY"]["pPass"], "pasted-pw");
}

} // namespace
} // namespace e2e
