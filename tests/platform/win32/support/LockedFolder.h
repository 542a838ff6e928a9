#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// A folder that this user cannot add files to while the object lives, as C:\Program Files is
// for an ordinary user. Under Wine the folder's Unix permissions decide, and the tests run as
// root, whom permissions do not stop: the folder is then made immutable as well (chattr), which
// stops root too. locked() tells whether it worked; the destructor gives the folder back.
class LockedFolder {
public:
    explicit LockedFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        m_unixPath = unixPath(m_folder);
        if (m_unixPath.empty())
            return;
        runShell(L"chmod a-w \\\"$1\\\" && { chattr +i \\\"$1\\\" 2>/dev/null; true; }");
        m_locked = settles(false);
    }
    ~LockedFolder() {
        if (m_unixPath.empty())
            return;
        runShell(L"chattr -i \\\"$1\\\" 2>/dev/null; chmod u+w \\\"$1\\\"");
        settles(true);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool locked() const { return m_locked; }

private:
    // The folder's name on the Unix side; empty where there is no Wine.
    static std::wstring unixPath(const std::filesystem::path& folder) {
        using UnixName = char*(CDECL*)(LPCWSTR);
        const auto toUnix = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* name = toUnix ? toUnix(folder.c_str()) : nullptr;
        if (!name)
            return {};
        const std::string bytes(name);
        HeapFree(GetProcessHeap(), 0, name);
        std::wstring wide(
            static_cast<std::size_t>(MultiByteToWideChar(
                CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0)),
            L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                            static_cast<int>(wide.size()));
        return wide;
    }

    // A shell command line over the folder's Unix name ($1): Wine starts a Unix executable
    // that CreateProcess is given by its name on drive Z:. A Unix process's handle does not
    // tell when it has ended, so its effect is waited for instead (settles).
    void runShell(const std::wstring& script) const {
        std::wstring line = L"\"Z:\\bin\\sh\" -c \"" + script + L"\" sh \"" + m_unixPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info))
            return;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }

    // Whether the folder comes to take new files (or not) within a few seconds.
    bool settles(bool open) const {
        for (int i = 0; i < 500; ++i) {
            if (takesNewFiles() == open)
                return true;
            Sleep(10);
        }
        return false;
    }

    bool takesNewFiles() const {
        const std::filesystem::path probe = m_folder / L"locked-folder-probe";
        const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    }

    std::filesystem::path m_folder;
    std::wstring m_unixPath;
    bool m_locked = false;
};
