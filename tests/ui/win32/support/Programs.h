#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

// Programs started by a test: trelvy.exe and WWWC's stand-in, each ended when the test ends.

// A path of the Linux build tree (as CMake names the programs) as Wine's drive Z: shows it.
inline std::wstring windowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c)
        path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return path;
}

// A handle that a started program inherits, closed with its owner.
class Inheritable {
public:
    Inheritable() = default;
    explicit Inheritable(HANDLE handle) : m_handle(handle) {}
    ~Inheritable() { reset(); }
    Inheritable(const Inheritable&) = delete;
    Inheritable& operator=(const Inheritable&) = delete;
    HANDLE get() const { return m_handle; }
    void reset() {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

    // A file the program writes (created afresh).
    static HANDLE file(const std::wstring& path) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

private:
    HANDLE m_handle = nullptr;
};

// A pipe whose writing end a program inherits, read by the test.
class Pipe {
public:
    Pipe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        CreatePipe(&read, &write, &inherit, 1 << 16);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        m_read = read;
        m_write = write;
    }
    ~Pipe() {
        closeWriteEnd();
        CloseHandle(m_read);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    HANDLE writeEnd() const { return m_write; }
    // Once the program has it: the pipe then ends when the program's copy closes.
    void closeWriteEnd() {
        if (m_write)
            CloseHandle(m_write);
        m_write = nullptr;
    }
    // Everything until the pipe ends.
    // What the pipe holds, read once the writer has ended. Not up to the end of the pipe: a
    // program that Wine starts for the first window of a session (its desktop) inherits the
    // write end and keeps it open.
    std::string readAll() {
        closeWriteEnd();
        std::string bytes;
        char buffer[4096];
        DWORD available = 0;
        while (PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD got = 0;
            if (!ReadFile(m_read, buffer, std::min<DWORD>(available, sizeof buffer), &got,
                          nullptr) ||
                got == 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // Reads lines until one equals line, for up to timeout; false when it did not come.
    bool waitForLine(const std::string& line, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            DWORD available = 0;
            if (!PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr))
                return false;
            if (available == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char c = 0;
            DWORD got = 0;
            if (!ReadFile(m_read, &c, 1, &got, nullptr) || got == 0)
                return false;
            if (c == '\n') {
                if (!m_line.empty() && m_line.back() == '\r')
                    m_line.pop_back();
                const bool found = m_line == line;
                m_line.clear();
                if (found)
                    return true;
            } else {
                m_line.push_back(c);
            }
        }
        return false;
    }

private:
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
    std::string m_line;
};

// A started program; ended by force if it still runs when the test is done with it.
class Program {
public:
    // commandLine whole (the program's name first); folder the working folder; out and err the
    // handles it inherits as standard output and error (nothing for none).
    Program(const std::wstring& commandLine, const std::wstring& folder, HANDLE out = nullptr,
            HANDLE err = nullptr) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out;
        startup.hStdError = err;
        std::wstring line = commandLine;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            m_process = info.hProcess;
            m_pid = info.dwProcessId;
        }
    }
    ~Program() {
        if (m_process) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process, 99);
                WaitForSingleObject(m_process, 10000);
            }
            CloseHandle(m_process);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_process != nullptr; }
    DWORD pid() const { return m_pid; }
    bool running() const { return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    // The exit status, or -1 when the program still runs after timeout.
    long wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        if (WaitForSingleObject(m_process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
            return -1;
        DWORD status = 0;
        GetExitCodeProcess(m_process, &status);
        return static_cast<long>(status);
    }

private:
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
};
