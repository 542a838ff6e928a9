#pragma once

#include "core/Text.h"

#include <string>

// One running copy of something per user: a lock file held with flock for the life of the
// object (and so released by the system however the process ends). The file stays behind; it
// is never removed, so that no second copy can take a lock on a file that is no longer the one
// at the name.
namespace platform::posix {

class SingleInstance {
public:
    enum class Result {
        Taken,  // this object holds it now
        Held,   // another process holds it
        Failed, // no lock could be made there (the folder is missing or not the user's own, or
                // something that is not the user's own regular file lies at the name)
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // name in folder. The folder must be the user's own (or root's) and writable by nobody
    // else; the file is made for the user only and opened without following a link.
    Result take(const std::string& folder, const std::string& name);

private:
    int m_fd = -1;
};

// The folder for a user's lock: XDG_RUNTIME_DIR when it is an absolute path to the user's own
// folder that nobody else may write, else the folder of settingsFile (made for the user only
// when missing).
std::string userLockFolder(const core::Path& settingsFile);

} // namespace platform::posix
