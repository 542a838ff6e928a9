#pragma once

#include "core/Text.h"

#include <windows.h>

// One program of a kind per user: a lock on a file in a folder that only the user can write
// (userLocalFolder), held by the process for its whole life and let go by the system when it
// ends, however it ends. A named object would be a name that any program of the session,
// another user's too, could take first and so keep ours from ever starting.
namespace platform::win32 {

class UserLock {
public:
    // Takes the lock on name in the user's local folder (made if need be).
    explicit UserLock(const wchar_t* name);
    ~UserLock();
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

    // Another process of this user holds the lock. False too when no lock could be had at all
    // (no such folder, a file that will not open): one program too many is better than none.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_heldElsewhere = false;
};

} // namespace platform::win32
