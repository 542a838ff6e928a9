#pragma once

#include "Poll.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace e2e {

// A program started for a test, as Explorer or a shortcut would start it: its own window, no
// console and no handles of the test's. Ended by force when the test is done with it and it
// still runs, so that no window waits for a user who has gone.
class Program {
public:
    // Starts exe with these arguments (quoted as the C run time reads them back) in folder;
    // environment holds NAME=value pairs set or replaced for it alone. running() tells whether
    // it started; error() says why not.
    Program(const std::wstring& exe, const std::vector<std::wstring>& args,
            const std::wstring& folder = {},
            const std::vector<std::pair<std::wstring, std::wstring>>& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD id() const { return m_info.dwProcessId; }
    bool started() const { return m_info.hProcess != nullptr; }
    DWORD error() const { return m_error; }
    // Still running after a short look.
    bool running() const;
    // Waits for the end within bound; its exit status, or nothing when it still runs.
    std::optional<DWORD> waitForExit(Millis bound = kBound) const;

private:
    PROCESS_INFORMATION m_info{};
    DWORD m_error = 0;
};

// One argument as CommandLineToArgvW and the C run time split it back out.
std::wstring quoteArgument(const std::wstring& argument);

} // namespace e2e
