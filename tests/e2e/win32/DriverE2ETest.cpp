// The driver's own promise: a step after a box waits for what the program does once the box
// has gone. A program of a few lines on a thread of this process stands in for trelvy.exe and
// takes its time after the box, as it does on a busy machine.
#include "support/Ui.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace e2e {
namespace {

constexpr int kButton = 100;

// A window whose button is disabled until a message box over it has been answered and the
// program has then worked a while.
class SlowProgram {
public:
    SlowProgram() : m_thread([this] { run(); }) {}
    ~SlowProgram() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

    HWND window() const { return m_window; }

private:
    void run() {
        m_threadId = GetCurrentThreadId();
        const HWND window = CreateWindowExW(0, L"STATIC", L"slow", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                            0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        const HWND button = CreateWindowExW(
            0, L"BUTTON", L"next", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 10, 10, 80,
            24, window, reinterpret_cast<HMENU>(kButton), nullptr, nullptr);
        m_window = window;
        MessageBoxW(window, L"answer me", L"slow", MB_OK);
        Sleep(500);
        EnableWindow(button, TRUE);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        DestroyWindow(window);
    }

    std::atomic<DWORD> m_threadId{0};
    std::atomic<HWND> m_window{nullptr};
    std::thread m_thread;
};

TEST(DriverE2ETest, AStepAfterABoxWaitsUntilTheProgramHasGoneOn) {
    if (!wine::haveDisplay())
        GTEST_SKIP() << "needs an X server for Wine's windows (run under xvfb-run)";
    SlowProgram program;
    const HWND box = ui::waitForMessageBox(GetCurrentProcessId());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ui::answer(box, IDOK));
    EXPECT_TRUE(ui::isEnabled(program.window(), kButton)) << "looked before the program went on";
    EXPECT_TRUE(ui::click(program.window(), kButton)) << "clicked before the program went on";
}

} // namespace
} // namespace e2e
