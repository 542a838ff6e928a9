#include "platform/win32/Win32UserLock.h"

#include "platform/win32/Win32Paths.h"

namespace platform::win32 {

UserLock::UserLock(const wchar_t* name) {
    const std::optional<core::Path> folder = userLocalFolder();
    if (!folder)
        return;
    CreateDirectoryW(folder->c_str(), nullptr);
    // Shared opens: the lock, not the open, is what a second program runs into, so that a file
    // left by a program that died keeps nothing from starting.
    m_file = CreateFileW((*folder / name).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED at{};
    if (!LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        m_heldElsewhere = GetLastError() == ERROR_LOCK_VIOLATION;
}

UserLock::~UserLock() {
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

} // namespace platform::win32
