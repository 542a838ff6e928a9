#pragma once

#include "core/Text.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Answers the modal boxes that a window of the test's thread opens (message boxes, the input
// box, a common dialog), from a second thread, in the order the test expects them. A box that
// no answer was left for fails the test and is cancelled, so that a test never hangs on it.
class BoxScript {
public:
    struct Answer {
        // The button to press (IDOK, IDYES, IDNO, IDCANCEL or a control's id).
        int button = IDOK;
        // Typed into the box's field first (the input box's), when set: its text replaced, or
        // with pastes, the whole text selected and input put in its place as a paste puts it.
        bool types = false;
        bool pastes = false;
        core::Text input;
        // Control id of the box's edit field for input.
        int field = 0;
    };
    // What a box showed: its title, its text (a message box's text or the input box's prompt),
    // the text of its field when it had one, and its default button.
    struct Seen {
        core::Text title;
        core::Text text;
        core::Text field;
        int defaultButton = 0;
        // The field's text once input was typed or pasted, and the box still open then.
        core::Text typed;
        bool openAfterTyping = false;
    };

    BoxScript() : m_thread(GetCurrentThreadId()) {
        m_worker = std::thread([this] { run(); });
    }
    ~BoxScript() {
        m_stop = true;
        m_worker.join();
    }
    BoxScript(const BoxScript&) = delete;
    BoxScript& operator=(const BoxScript&) = delete;

    // The next box is answered so.
    void press(int button) { push({button, false, false, {}, 0}); }
    void type(int field, core::Text input, int button = IDOK) {
        push({button, true, false, std::move(input), field});
    }
    void paste(int field, core::Text input, int button = IDOK) {
        push({button, true, true, std::move(input), field});
    }

    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Boxes that came without an answer left for them.
    int unexpected() const { return m_unexpected; }
    bool allAnswered() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers.empty();
    }

    // The text of a window or control.
    static core::Text textOf(HWND window) {
        wchar_t buffer[1024] = {};
        GetWindowTextW(window, buffer, 1024);
        return core::Text(reinterpret_cast<const char16_t*>(buffer));
    }

private:
    void push(Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }

    static BOOL CALLBACK findBox(HWND window, LPARAM param) {
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        // A shown dialog: the test's own modeless windows stay hidden.
        if (std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }

    // The button drawn as the default one (Wine's message box sets no default id).
    static BOOL CALLBACK findDefault(HWND control, LPARAM param) {
        if ((GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            *reinterpret_cast<int*>(param) = GetDlgCtrlID(control);
            return FALSE;
        }
        return TRUE;
    }

    void run() {
        while (!m_stop) {
            HWND box = nullptr;
            EnumThreadWindows(m_thread, findBox, reinterpret_cast<LPARAM>(&box));
            if (!box) {
                Sleep(10);
                continue;
            }
            answer(box);
            // Answered boxes close; one that stays is not answered twice.
            for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i)
                Sleep(10);
        }
    }

    void answer(HWND box) {
        Seen seen;
        seen.title = textOf(box);
        // A message box's text is its control 0xFFFF; the input box's prompt is its first.
        HWND text = GetDlgItem(box, 0xFFFF);
        if (!text)
            text = GetDlgItem(box, 300);
        if (text)
            seen.text = textOf(text);
        EnumChildWindows(box, findDefault, reinterpret_cast<LPARAM>(&seen.defaultButton));
        Answer answer;
        bool expected = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
                expected = true;
            }
        }
        // The field typed into, else the input box's.
        if (HWND field = GetDlgItem(box, expected && answer.types ? answer.field : 301))
            seen.field = textOf(field);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(seen);
        }
        if (!expected) {
            ++m_unexpected;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (answer.types) {
            // Sent, not posted: the box's thread takes it while it waits in its modal loop.
            HWND field = GetDlgItem(box, answer.field);
            const auto* input = reinterpret_cast<const wchar_t*>(answer.input.c_str());
            if (answer.pastes) {
                SendMessageW(field, EM_SETSEL, 0, -1);
                SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(input));
            } else {
                SetWindowTextW(field, input);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.back().typed = textOf(field);
            m_seen.back().openAfterTyping = IsWindowVisible(box) != FALSE;
        }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, answer.button)));
    }

    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_unexpected{0};
    std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<Seen> m_seen;
    std::thread m_worker;
};
