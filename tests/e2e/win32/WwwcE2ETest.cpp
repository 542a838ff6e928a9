// trelvy.exe with WWWC running: the Win32 stand-in (tests/winwwwc) has WWWC's window class, and
// asked to close it takes a moment to save its own PROXY values into the wwwc.ini beside it.
#include "support/Ids.h"
#include "support/Session.h"
#include "support/Wine.h"

#include "core/StringTable.h"

#include <algorithm>
#include <filesystem>

#ifndef TRELVY_WWWC_EXE
#error "TRELVY_WWWC_EXE names the stand-in for WWWC"
#endif

namespace e2e {
namespace {

namespace strings = core::strings;

const std::wstring kClosePlease =
    wide(strings::Str1001) + wide(strings::CrLf) + wide(strings::Str1002);
const std::wstring kDidNotClose =
    wide(strings::Str1003) + wide(strings::CrLf) + wide(strings::Str1004);
// The message that WWWC did not close comes after the wait for it (10 s) has ended.
constexpr Millis kAfterCloseWait{40000};

class WwwcE2ETest : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setUpProfiles();
        const std::wstring built = wine::windowsPath(TRELVY_WWWC_EXE);
        wwwcExe = dir.path("WWWC/wwwc.exe").wstring();
        ASSERT_TRUE(CopyFileW(built.c_str(), wwwcExe.c_str(), FALSE));
        ASSERT_EQ(FindWindowW(L"WWWCWindowClass", nullptr), nullptr)
            << "a WWWC left over from elsewhere";
    }
    void TearDown() override {
        Session::TearDown();
        standIn.reset();
    }

    // Starts WWWC (saving into the wwwc.ini beside it) and waits until its window is there:
    // with --modal, until its own box is up as well.
    void startWwwc(const std::vector<std::wstring>& args = {}) {
        step("start WWWC");
        standIn = std::make_unique<Program>(wwwcExe, args, dir.path("WWWC").wstring());
        ASSERT_TRUE(standIn->started());
        window = ui::waitForAnyWindow(standIn->id(), L"WWWCWindowClass");
        ASSERT_NE(window, nullptr) << "WWWC's window did not appear";
        if (std::find(args.begin(), args.end(), L"--modal") != args.end()) {
            ASSERT_NE(ui::waitForMessageBox(standIn->id()), nullptr);
        }
    }

    // WWWC's section PROXY holds Office's values, and WWWC's own save came first.
    void expectSwitchedAfterWwwcSaved() {
        const core::Bytes ini = wwwc();
        EXPECT_NE(ini.find(kOfficeProxy), core::Bytes::npos) << ini;
        EXPECT_NE(ini.find("Saved=1"), core::Bytes::npos) << "WWWC saved on its way out: " << ini;
        EXPECT_NE(ini.find("[Other]\r\nx=1\r\n"), core::Bytes::npos) << ini;
    }

    std::wstring wwwcExe;
    std::unique_ptr<Program> standIn;
    HWND window = nullptr;
};

TEST_F(WwwcE2ETest, SilentSwitchClosesWwwcWaitsForItsSaveAndWins) {
    const struct {
        const char* what;
        std::vector<std::wstring> args;
    } cases[] = {
        {"shown", {}},
        {"hidden", {L"--hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUpProfiles();
        ASSERT_NO_FATAL_FAILURE(startWwwc(c.args));
        step("trelvy.exe /s /p office");
        start({L"/s", L"/p", L"office"});
        const auto status = trelvy->waitForExit();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0u);
        const auto wwwcStatus = standIn->waitForExit();
        ASSERT_TRUE(wwwcStatus) << "WWWC was asked to close";
        EXPECT_EQ(*wwwcStatus, 0u);
        expectSwitchedAfterWwwcSaved();
    }
}

// With /r the WWWC that the switch closed comes back once the switch is written: the same
// program with the same arguments, in the same working folder.
TEST_F(WwwcE2ETest, RestartStartsTheClosedWwwcAgainWithItsArgumentsInItsFolder) {
    const std::filesystem::path work = dir.path("work");
    std::filesystem::create_directories(work);
    // A file named relative to the working folder: where it is saved shows that folder.
    const std::filesystem::path saves = work / L"again.ini";
    step("start WWWC in a folder of its own, saving into .\\again.ini there");
    standIn = std::make_unique<Program>(
        wwwcExe, std::vector<std::wstring>{L"--save-delay-ms", L"0", L"--ini", L".\\again.ini"},
        work.wstring());
    ASSERT_TRUE(standIn->started());
    ASSERT_NE(ui::waitForAnyWindow(standIn->id(), L"WWWCWindowClass"), nullptr);

    step("trelvy.exe /s /r /p office");
    start({L"/s", L"/r", L"/p", L"office"});
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    ASSERT_TRUE(standIn->waitForExit()) << "WWWC was asked to close";
    EXPECT_NE(wwwc().find(kOfficeProxy), core::Bytes::npos) << wwwc();
    ASSERT_TRUE(std::filesystem::remove(saves)) << "the first WWWC saved there";

    step("WWWC came back; closed, it saves where its arguments and folder say");
    HWND again = nullptr;
    for (int i = 0; i < 300 && !again; ++i) {
        Sleep(100);
        again = FindWindowW(L"WWWCWindowClass", nullptr);
    }
    ASSERT_NE(again, nullptr) << "WWWC was not started again";
    DWORD pid = 0;
    GetWindowThreadProcessId(again, &pid);
    EXPECT_NE(pid, standIn->id());
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    PostMessageW(again, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process, 99);
    CloseHandle(process);
    EXPECT_TRUE(ended);
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::exists(saves, ignored));
}

TEST_F(WwwcE2ETest, WithoutSilentTheQuestionComesAndNoLeavesEverythingAsItWas) {
    ASSERT_NO_FATAL_FAILURE(startWwwc());
    const core::Bytes ini = wwwc();
    const core::Bytes own = settings();
    step("trelvy.exe /p office, answered No");
    start({L"/p", L"office"});
    const Box question = answerMessageBox(IDNO);
    EXPECT_EQ(question.text, kClosePlease);
    EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(question.defaultButton, IDYES);
    const auto refused = trelvy->waitForExit();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, 1u);
    EXPECT_TRUE(standIn->running()) << "WWWC keeps running after No";
    EXPECT_EQ(wwwc(), ini);
    EXPECT_EQ(settings(), own) << "neither file is read or written";

    step("trelvy.exe /p office, answered Yes");
    start({L"/p", L"office"});
    EXPECT_EQ(answerMessageBox(IDYES).text, kClosePlease);
    const auto agreed = trelvy->waitForExit();
    ASSERT_TRUE(agreed);
    EXPECT_EQ(*agreed, 0u);
    EXPECT_TRUE(standIn->waitForExit());
    expectSwitchedAfterWwwcSaved();
}

// Started without /p, the program asks at once; after Yes the main window comes with WWWC gone.
TEST_F(WwwcE2ETest, AtStartTheQuestionComesBeforeTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(startWwwc());
    step("start trelvy.exe, answer Yes");
    start();
    EXPECT_EQ(answerMessageBox(IDYES).text, kClosePlease);
    EXPECT_TRUE(standIn->waitForExit()) << "WWWC was closed";
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(wwwc().find("Saved=1"), core::Bytes::npos);
}

// Change looks for WWWC again: one started while the main window was open is asked about too.
TEST_F(WwwcE2ETest, ChangeLooksForWwwcAgain) {
    step("start trelvy.exe without WWWC");
    start();
    const HWND main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(startWwwc());
    step("press Change, answer Yes");
    ASSERT_TRUE(ui::clickPosted(main, frmMain::cmdChange));
    EXPECT_EQ(answerMessageBox(IDYES).text, kClosePlease);
    const auto status = trelvy->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    EXPECT_TRUE(standIn->waitForExit());
    expectSwitchedAfterWwwcSaved();
}

// A WWWC that stays (it refuses, or a box of its own is open and nobody answers it) is reported
// once the wait has ended, and nothing is written: a switch now would be overwritten when WWWC
// exits.
TEST_F(WwwcE2ETest, WwwcThatDoesNotCloseIsReportedAndNothingIsWritten) {
    const struct {
        const char* what;
        std::vector<std::wstring> args;
    } cases[] = {
        {"refuses to close", {L"--ignore-close"}},
        {"has its own box open", {L"--modal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUpProfiles();
        ASSERT_NO_FATAL_FAILURE(startWwwc(c.args));
        const core::Bytes ini = wwwc();
        const core::Bytes own = settings();
        step(std::string("trelvy.exe /s /p office with a WWWC that ") + c.what);
        start({L"/s", L"/p", L"office"});
        const HWND box = ui::waitForMessageBox(trelvy->id(), kAfterCloseWait);
        ASSERT_NE(box, nullptr) << "the message that WWWC did not close";
        EXPECT_EQ(ui::text(box, ui::kMessageTextId), kDidNotClose);
        EXPECT_EQ(ui::buttonsOf(box), std::vector<int>{IDOK});
        ASSERT_TRUE(ui::answer(box, IDOK));
        const auto status = trelvy->waitForExit();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 1u);
        EXPECT_TRUE(standIn->running());
        EXPECT_EQ(wwwc(), ini);
        EXPECT_EQ(settings(), own) << "not even the window position";
        standIn.reset();
    }
}

// WWWC's own box answered by its user while trelvy.exe waits: WWWC is then closed, saves, and
// the switch goes through.
TEST_F(WwwcE2ETest, WwwcWhoseBoxIsAnsweredDuringTheWaitIsClosedAndSwitched) {
    ASSERT_NO_FATAL_FAILURE(startWwwc({L"--modal"}));
    step("trelvy.exe /s /p office, then WWWC's box answered");
    start({L"/s", L"/p", L"office"});
    const HWND busy = ui::waitForMessageBox(standIn->id());
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(trelvy->running()) << "trelvy.exe waits for WWWC";
    ASSERT_TRUE(ui::answer(busy, IDOK));
    const auto status = trelvy->waitForExit(kAfterCloseWait);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0u);
    EXPECT_TRUE(standIn->waitForExit());
    expectSwitchedAfterWwwcSaved();
}

} // namespace
} // namespace e2e
