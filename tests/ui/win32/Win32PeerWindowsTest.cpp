#include "platform/win32/Win32PeerWindows.h"

#include "core/support/InstantClock.h"
#include "core/support/TempFolder.h"
#include "support/Programs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <vector>

// Win32PeerWindows against WWWC's stand-in, started as WWWC is: shown, hidden, refusing to
// close, with a box of its own open, and two at once.
namespace {

using namespace std::chrono_literals;

class PeerWindowsTest : public ::testing::Test {
protected:
    // A stand-in saving into this test's own wwwc.ini, once its window is up.
    Program& startWwwc(std::vector<std::wstring> options) {
        std::wstring line = L"\"" + windowsPath(WWWC_EXE) + L"\" --save-delay-ms 0 --ini \"" +
                            folder.path("wwwc.ini").wstring() + L"\"";
        for (const std::wstring& option : options)
            line += L" " + option;
        auto pipe = std::make_unique<Pipe>();
        auto program = std::make_unique<Program>(line, L"", pipe->writeEnd(), nullptr);
        EXPECT_TRUE(program->started());
        pipe->closeWriteEnd();
        EXPECT_TRUE(pipe->waitForLine("ready", 30s)) << "the stand-in did not come up";
        pipes.push_back(std::move(pipe));
        wwwcs.push_back(std::move(program));
        return *wwwcs.back();
    }

    std::vector<core::PeerWindow> found() {
        return peers.find(core::wwwc, instant, core::findBound);
    }
    std::vector<core::WindowHandle> handles() {
        return peers.writing(found(), core::wwwc, folder.path("wwwc.ini"));
    }
    bool saved() { return folder.read("wwwc.ini").find("Saved=1") != core::Bytes::npos; }

    TempFolder folder;
    platform::win32::Win32PeerWindows peers;
    InstantClock instant;
    core::SteadyClock steady;
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::vector<std::unique_ptr<Program>> wwwcs;
};

HWND windowOf(core::WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

TEST_F(PeerWindowsTest, FindsEveryWwwcShownFirstHiddenTooAndNoOtherClass) {
    const Program& hidden = startWwwc({L"--hidden"});
    const Program& shown = startWwwc({});
    startWwwc({L"--class", L"OtherWindowClass"});

    const std::vector<core::PeerWindow> windows = found();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].pid, static_cast<std::int64_t>(shown.pid()));
    EXPECT_EQ(windows[1].pid, static_cast<std::int64_t>(hidden.pid()));
    EXPECT_TRUE(IsWindowVisible(windowOf(windows[0].window)));
    EXPECT_FALSE(IsWindowVisible(windowOf(windows[1].window)));
    // Windows does not tell which file a program writes: each one counts.
    EXPECT_EQ(peers.writing(windows, core::wwwc, folder.path("elsewhere.ini")),
              (std::vector<core::WindowHandle>{windows[0].window, windows[1].window}));
}

TEST_F(PeerWindowsTest, ClosesEachShownOrHiddenAndWaitsUntilItsProcessHasSaved) {
    const Program& first = startWwwc({});
    const Program& second = startWwwc({L"--hidden"});

    EXPECT_TRUE(peers.close(handles(), steady, core::closeBound));
    // Gone, saved and ended by the time close returns.
    EXPECT_FALSE(first.running());
    EXPECT_FALSE(second.running());
    EXPECT_EQ(first.wait(0ms), 0);
    EXPECT_EQ(second.wait(0ms), 0);
    EXPECT_TRUE(saved());
    EXPECT_TRUE(found().empty());
}

TEST_F(PeerWindowsTest, AClosedWwwcIsStartedAgainFromTheImageReadBeforeTheClose) {
    const Program& wwwc = startWwwc({});
    const std::vector<core::PeerWindow> before = found();
    ASSERT_EQ(before.size(), 1u);
    const auto records = peers.startRecords(before);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_NE(records[0], nullptr) << "this user's own WWWC can be started again";
    ASSERT_TRUE(peers.close(handles(), steady, core::closeBound));
    EXPECT_FALSE(wwwc.running());

    ASSERT_TRUE(peers.restart(*records[0]));
    std::vector<core::PeerWindow> again;
    for (int i = 0; i < 300 && again.empty(); ++i) {
        Sleep(100);
        again = found();
    }
    ASSERT_EQ(again.size(), 1u) << "the stand-in came back";
    EXPECT_NE(again[0].pid, before[0].pid);
    // It is ended without a save: started again, it would write the file beside the program.
    if (const HANDLE process =
            OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(again[0].pid))) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    // A window without a process to read has nothing to start.
    const auto none = peers.startRecords({core::PeerWindow{0, 0, false}});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], nullptr);
}

// Started again, WWWC gets back the arguments that followed its command line's first word, and
// its working folder, or its image's folder once that is gone. The first word, which its starter
// may make up, names no program.
TEST_F(PeerWindowsTest, AClosedWwwcComesBackWithItsArgumentsInItsWorkingFolder) {
    const struct {
        const char* name;
        bool folderGone;
    } cases[] = {{"its folder kept", false}, {"its folder gone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Path work = folder.path(c.folderGone ? "gone" : "work");
        std::filesystem::create_directories(work);
        // A file named relative to the working folder shows the folder; where that folder is
        // gone the image's folder would take it, so the file is named whole there.
        const core::Path saves = c.folderGone ? folder.path("whole.ini") : work / "relative.ini";
        const std::wstring ini = c.folderGone ? saves.wstring() : L".\\relative.ini";
        std::wstring line =
            L"\"C:\\no such folder\\decoy.exe\"  --save-delay-ms 0 --hidden --ini \"" + ini + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(windowsPath(WWWC_EXE).c_str(), line.data(), nullptr, nullptr,
                                   FALSE, 0, nullptr, work.wstring().c_str(), &startup, &info));
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        std::vector<core::PeerWindow> before;
        for (int i = 0; i < 300 && before.empty(); ++i) {
            Sleep(100);
            before = found();
        }
        ASSERT_EQ(before.size(), 1u);
        const auto records = peers.startRecords(before);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_NE(records[0], nullptr);
        ASSERT_TRUE(peers.close(handles(), steady, core::closeBound));
        ASSERT_TRUE(std::filesystem::remove(saves)) << "the first one saved there";
        if (c.folderGone)
            std::filesystem::remove_all(work);

        ASSERT_TRUE(peers.restart(*records[0]));
        std::vector<core::PeerWindow> again;
        for (int i = 0; i < 300 && again.empty(); ++i) {
            Sleep(100);
            again = found();
        }
        ASSERT_EQ(again.size(), 1u) << "the stand-in came back";
        ASSERT_TRUE(peers.close(handles(), steady, core::closeBound));
        std::error_code ignored;
        EXPECT_TRUE(std::filesystem::exists(saves, ignored))
            << "started again with its arguments, in its folder";
    }
}

TEST_F(PeerWindowsTest, OneThatRefusesStaysAndTheBoundIsReadOnTheClock) {
    const Program& stubborn = startWwwc({L"--ignore-close"});
    const auto start = instant.now();

    EXPECT_FALSE(peers.close(handles(), instant, core::closeBound));
    EXPECT_GE(instant.now() - start, core::closeBound);
    EXPECT_TRUE(stubborn.running());
    EXPECT_FALSE(saved());
    EXPECT_EQ(found().size(), 1u);
}

TEST_F(PeerWindowsTest, ABoxOfItsOwnIsAnsweredFirstAndUntilThenWwwcStays) {
    const Program& busy = startWwwc({L"--modal"});
    const std::vector<core::WindowHandle> windows = handles();
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_FALSE(IsWindowEnabled(windowOf(windows[0])));

    // Not asked while its box is open: WWWC neither closes nor saves.
    EXPECT_FALSE(peers.close(windows, instant, core::closeBound));
    EXPECT_TRUE(busy.running());
    EXPECT_FALSE(saved());

    // Once the user has answered the box, the close request goes through.
    HWND box = nullptr;
    for (int i = 0; i < 500 && !box; ++i) {
        box = FindWindowW(L"#32770", L"WWWC");
        if (!box)
            Sleep(10);
    }
    ASSERT_NE(box, nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(peers.close(windows, steady, core::closeBound));
    EXPECT_FALSE(busy.running());
    EXPECT_TRUE(saved());
}

TEST_F(PeerWindowsTest, NoWindowsIsDoneAndWindowZeroCannotBeAsked) {
    EXPECT_TRUE(found().empty());
    EXPECT_TRUE(peers.close({}, instant, core::closeBound));
    EXPECT_FALSE(peers.close({0}, instant, core::closeBound));
    // A window that has gone already counts as closed.
    const Program& gone = startWwwc({});
    const std::vector<core::WindowHandle> windows = handles();
    EXPECT_TRUE(peers.close(windows, steady, core::closeBound));
    EXPECT_FALSE(gone.running());
    EXPECT_TRUE(peers.close(windows, instant, core::closeBound));
}

} // namespace
