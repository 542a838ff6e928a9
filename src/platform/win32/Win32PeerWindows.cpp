#include "platform/win32/Win32PeerWindows.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::win32 {

namespace {

using std::chrono::milliseconds;

// Window handles are 32 bits wide on 64-bit Windows too (so that 32-bit programs share them),
// and widen with their sign.
core::WindowHandle handleOf(HWND window) {
    return static_cast<core::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

HWND windowOf(core::WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

bool sameClassName(const wchar_t* name, std::string_view wanted) {
    std::size_t i = 0;
    for (; name[i] != L'\0'; ++i) {
        if (i == wanted.size())
            return false;
        wchar_t a = name[i];
        char b = wanted[i];
        if (a >= L'A' && a <= L'Z')
            a = static_cast<wchar_t>(a - L'A' + L'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != static_cast<unsigned char>(b))
            return false;
    }
    return i == wanted.size();
}

struct Search {
    std::string_view windowClass;
    std::vector<core::PeerWindow> found;
    std::vector<bool> shown;
};

BOOL CALLBACK collect(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    // Class names are at most 256 characters long.
    wchar_t name[257];
    if (GetClassNameW(window, name, 257) == 0 || !sameClassName(name, search.windowClass))
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const bool visible = IsWindowVisible(window) != FALSE;
    for (std::size_t i = 0; i < search.found.size(); ++i) {
        if (pid != 0 && search.found[i].pid == static_cast<std::int64_t>(pid)) {
            if (visible && !search.shown[i]) {
                search.found[i].window = handleOf(window);
                search.shown[i] = true;
            }
            return TRUE;
        }
    }
    search.found.push_back({handleOf(window), static_cast<std::int64_t>(pid), false});
    search.shown.push_back(visible);
    return TRUE;
}

// A step between two looks while waiting: how late the end of a wait is noticed.
constexpr milliseconds kStep{20};

// Waits until done says so or deadline has passed on clock. On the real clock each look waits
// for up to a step in the system (doneWithin); a test clock, whose time passes only when it is
// told, looks without waiting and is moved on a step.
bool waitUntil(core::Clock& clock, core::Clock::TimePoint deadline,
               const std::function<bool(DWORD)>& doneWithin) {
    const bool real = dynamic_cast<const core::SteadyClock*>(&clock) != nullptr;
    for (;;) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - clock.now());
        const DWORD step =
            real
                ? static_cast<DWORD>(std::clamp<milliseconds>(left, milliseconds(0), kStep).count())
                : 0;
        if (doneWithin(step))
            return true;
        if (clock.now() >= deadline)
            return false;
        if (!real)
            clock.sleepFor(kStep);
    }
}

bool closeAndWait(HWND window, core::Clock& clock, core::Clock::TimePoint deadline) {
    if (!IsWindow(window))
        return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Opened before the request, so that the process cannot end and its number be reused
    // unseen in between.
    const HANDLE process = pid != 0 ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
    // A dialog of WWWC's own is open: the user answers it first.
    const bool enabled = waitUntil(clock, deadline, [window](DWORD ms) {
        if (!IsWindow(window) || IsWindowEnabled(window))
            return true;
        Sleep(ms);
        return !IsWindow(window) || IsWindowEnabled(window) != FALSE;
    });
    bool gone = false;
    if (enabled && IsWindow(window))
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (enabled && process) {
        gone = waitUntil(clock, deadline, [process](DWORD ms) {
            return WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
        });
    } else if (enabled) {
        // A process that we may not watch: its window at least must go.
        gone = waitUntil(clock, deadline, [window](DWORD ms) {
            if (!IsWindow(window))
                return true;
            Sleep(ms);
            return !IsWindow(window);
        });
    }
    if (process)
        CloseHandle(process);
    return gone;
}

} // namespace

std::vector<core::PeerWindow> Win32PeerWindows::find(const core::Target& target, core::Clock&,
                                                     milliseconds) {
    Search search{target.windowClass, {}, {}};
    if (target.windowClass.empty())
        return {};
    // The top-level windows of the class, in the order EnumWindows gives, asked for by name:
    // enumerating every window would have Wine start its desktop for a run that shows none.
    std::wstring windowClass;
    for (const char c : target.windowClass)
        windowClass.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    for (HWND window = nullptr;
         (window = FindWindowExW(nullptr, window, windowClass.c_str(), nullptr)) != nullptr;)
        collect(window, reinterpret_cast<LPARAM>(&search));
    std::vector<core::PeerWindow> shownFirst;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < search.found.size(); ++i) {
            if (search.shown[i] == (pass == 0))
                shownFirst.push_back(search.found[i]);
        }
    }
    return shownFirst;
}

std::vector<core::WindowHandle>
Win32PeerWindows::writing(const std::vector<core::PeerWindow>& found, const core::Target&,
                          const core::Path&) {
    std::vector<core::WindowHandle> windows;
    for (const core::PeerWindow& peer : found)
        windows.push_back(peer.window);
    return windows;
}

bool Win32PeerWindows::close(const std::vector<core::WindowHandle>& windows, core::Clock& clock,
                             milliseconds bound) {
    const core::Clock::TimePoint deadline = clock.now() + bound;
    if (std::find(windows.begin(), windows.end(), core::WindowHandle{0}) != windows.end())
        return false;
    // One after the other: two WWWCs saving one file at the same moment can each overwrite
    // what the other wrote.
    for (const core::WindowHandle handle : windows) {
        if (!closeAndWait(windowOf(handle), clock, deadline))
            return false;
    }
    return true;
}

} // namespace platform::win32

namespace platform::win32 {

namespace {

struct ImageStart final : core::PeerStart {
    explicit ImageStart(std::wstring path) : image(std::move(path)) {}
    std::wstring image;
};

// The user a token stands for, as the bytes of its SID; empty when it cannot be read.
std::vector<unsigned char> tokenUser(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = GetLengthSid(sid);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + length);
}

std::vector<unsigned char> processUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::vector<unsigned char> user = tokenUser(token);
    CloseHandle(token);
    return user;
}

// The image path of process pid when it runs as this user; empty otherwise: another user's
// program is never started by this one.
std::wstring ownImage(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    std::wstring image;
    const std::vector<unsigned char> owner = processUser(process);
    if (!owner.empty() && owner == processUser(GetCurrentProcess())) {
        std::wstring path(32768, L'\0');
        DWORD length = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &length)) {
            path.resize(length);
            image = std::move(path);
        }
    }
    CloseHandle(process);
    return image;
}

} // namespace

std::vector<std::unique_ptr<core::PeerStart>>
Win32PeerWindows::startRecords(const std::vector<core::PeerWindow>& windows) {
    std::vector<std::unique_ptr<core::PeerStart>> records;
    for (const core::PeerWindow& window : windows) {
        std::wstring image =
            window.pid > 0 ? ownImage(static_cast<DWORD>(window.pid)) : std::wstring();
        records.push_back(image.empty() ? nullptr : std::make_unique<ImageStart>(std::move(image)));
    }
    return records;
}

bool Win32PeerWindows::restart(const core::PeerStart& start) {
    const auto* record = dynamic_cast<const ImageStart*>(&start);
    if (!record)
        return false;
    const std::wstring& image = record->image;
    const std::size_t slash = image.find_last_of(L"\\/");
    const std::wstring folder =
        slash == std::wstring::npos ? std::wstring() : image.substr(0, slash + 1);
    // The program's own path, quoted, is the whole command line: nothing of it is parsed as
    // a second program.
    std::wstring commandLine = L"\"" + image + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(image.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace platform::win32
