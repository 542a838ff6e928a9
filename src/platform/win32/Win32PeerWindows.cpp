#include "platform/win32/Win32PeerWindows.h"

#include "platform/win32/SystemLibraries.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// How a WWWC was started: its image, the arguments after its command line's first word, and
// the working folder it had, read before it was closed.
struct ImageStart final : core::PeerStart {
    std::wstring image;
    std::wstring arguments; // with the blank that parts them from the program's name
    std::wstring folder;    // empty when it could not be read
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

// Windows keeps a process's command line and working folder in the process's own memory, in
// its block of start-up parameters that its PEB points to; no call hands them to another
// process (the command line's information class is missing in older Windows and in Wine). The
// block's layout, for a 64-bit process and for a 32-bit one under WOW64: where the PEB keeps the
// block's address, and where the block keeps the working folder's and the command line's text.
struct ParameterLayout {
    std::uint64_t parameters;
    std::uint64_t currentDirectory;
    std::uint64_t commandLine;
    bool wide; // 8-byte pointers
};
constexpr ParameterLayout layout64{0x20, 0x38, 0x70, true};
constexpr ParameterLayout layout32{0x10, 0x24, 0x40, false};

static_assert(sizeof(void*) == 8, "the Windows build is 64-bit: it reads both layouts");

using QueryInformationProcess = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
constexpr ULONG processBasicInformation = 0;
constexpr ULONG processWow64Information = 26;

bool readMemory(HANDLE process, std::uint64_t address, void* into, std::size_t size) {
    SIZE_T read = 0;
    return address != 0 &&
           ReadProcessMemory(process, reinterpret_cast<const void*>(address), into, size, &read) &&
           read == size;
}

std::optional<std::uint64_t> readPointer(HANDLE process, std::uint64_t address, bool wide) {
    if (wide) {
        std::uint64_t value = 0;
        return readMemory(process, address, &value, sizeof value) ? std::optional(value)
                                                                  : std::nullopt;
    }
    std::uint32_t value = 0;
    return readMemory(process, address, &value, sizeof value) ? std::optional<std::uint64_t>(value)
                                                              : std::nullopt;
}

// A counted text of the block (its length in bytes, then its address); up to its first NUL.
std::optional<std::wstring> readText(HANDLE process, std::uint64_t address, bool wide) {
    std::uint16_t bytes = 0;
    const std::optional<std::uint64_t> buffer =
        readPointer(process, address + (wide ? 8 : 4), wide);
    if (!buffer || !readMemory(process, address, &bytes, sizeof bytes) || bytes % 2 != 0)
        return std::nullopt;
    std::wstring text(bytes / 2, L'\0');
    if (bytes != 0 && !readMemory(process, *buffer, text.data(), bytes))
        return std::nullopt;
    text.resize(std::min(text.size(), text.find(L'\0')));
    return text;
}

struct CommandLineAndFolder {
    std::wstring commandLine;
    std::wstring folder;
};

std::optional<CommandLineAndFolder> readCommandLineAndFolder(HANDLE process) {
    const HMODULE ntdll = loadSystemLibrary(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<QueryInformationProcess>(reinterpret_cast<void*>(
                                   GetProcAddress(ntdll, "NtQueryInformationProcess")))
                             : nullptr;
    if (!query)
        return std::nullopt;
    // A 32-bit WWWC under WOW64 has a PEB of its own layout; a 64-bit one gives none here.
    ULONG_PTR peb32 = 0;
    if (query(process, processWow64Information, &peb32, sizeof peb32, nullptr) < 0)
        return std::nullopt;
    ParameterLayout layout = layout32;
    std::uint64_t peb = peb32;
    if (peb32 == 0) {
        PROCESS_BASIC_INFORMATION basic{};
        if (query(process, processBasicInformation, &basic, sizeof basic, nullptr) < 0)
            return std::nullopt;
        layout = layout64;
        peb = reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
    }
    const std::optional<std::uint64_t> parameters =
        readPointer(process, peb + layout.parameters, layout.wide);
    if (!parameters)
        return std::nullopt;
    std::optional<std::wstring> commandLine =
        readText(process, *parameters + layout.commandLine, layout.wide);
    if (!commandLine)
        return std::nullopt;
    std::optional<std::wstring> folder =
        readText(process, *parameters + layout.currentDirectory, layout.wide);
    return CommandLineAndFolder{std::move(*commandLine), folder.value_or(std::wstring())};
}

// What follows a command line's first word, read as a program's start-up code reads its own
// name: up to the closing quote when it begins with one, else up to the first blank or tab.
std::wstring argumentsOf(const std::wstring& commandLine) {
    std::size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        end = commandLine.find(L'"', 1);
        end = end == std::wstring::npos ? commandLine.size() : end + 1;
    } else {
        end = std::min(commandLine.size(), commandLine.find_first_of(L" \t"));
    }
    return commandLine.substr(end);
}

// How process pid was started, when it runs as this user; nullptr otherwise: another user's
// program is never started by this one. Without its command line (a WWWC run as administrator
// keeps its memory from us) it is started without arguments.
std::unique_ptr<ImageStart> ownStart(DWORD pid) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    const HANDLE limited =
        process ? process : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!limited)
        return nullptr;
    std::unique_ptr<ImageStart> start;
    const std::vector<unsigned char> owner = processUser(limited);
    if (!owner.empty() && owner == processUser(GetCurrentProcess())) {
        std::wstring path(32768, L'\0');
        DWORD length = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(limited, 0, path.data(), &length)) {
            path.resize(length);
            start = std::make_unique<ImageStart>();
            start->image = std::move(path);
            if (const auto read = process ? readCommandLineAndFolder(process) : std::nullopt) {
                start->arguments = argumentsOf(read->commandLine);
                start->folder = read->folder;
            }
        }
    }
    CloseHandle(limited);
    return start;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::vector<std::unique_ptr<core::PeerStart>>
Win32PeerWindows::startRecords(const std::vector<core::PeerWindow>& windows) {
    std::vector<std::unique_ptr<core::PeerStart>> records;
    for (const core::PeerWindow& window : windows)
        records.push_back(window.pid > 0 ? ownStart(static_cast<DWORD>(window.pid)) : nullptr);
    return records;
}

bool Win32PeerWindows::restart(const core::PeerStart& start) {
    const auto* record = dynamic_cast<const ImageStart*>(&start);
    if (!record)
        return false;
    const std::wstring& image = record->image;
    // The folder it ran in, unless that is gone; then the image's own.
    std::wstring folder = record->folder;
    if (folder.empty() || !isFolder(folder)) {
        const std::size_t slash = image.find_last_of(L"\\/");
        folder = slash == std::wstring::npos ? std::wstring() : image.substr(0, slash + 1);
    }
    // The program is the image read from the system, never the command line's first word,
    // which its starter may have made up; it heads the line quoted, the arguments as they were.
    std::wstring commandLine = L"\"" + image + L"\"" + record->arguments;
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
