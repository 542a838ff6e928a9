#include "platform/posix/TrustedPaths.h"

#include "platform/posix/PathNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// Of the user running the program, or of root.
bool ownedByTrusted(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Nobody but its owner may change it: no group or other write bit (a sticky world-writable
// folder lets everybody add files, and so counts as writable too).
bool trustedAndClosed(const std::string& path, bool wantFolder) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    if (wantFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    return ownedByTrusted(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool isTrustedFile(const std::string& path) {
    struct stat link {};
    if (path.empty() || ::lstat(path.c_str(), &link) != 0)
        return false;
    std::string real = path;
    if (S_ISLNK(link.st_mode)) {
        real = canonicalPath(path);
        if (!ownedByTrusted(link) || real.empty())
            return false;
    }
    return trustedAndClosed(real, false) && trustedAndClosed(absoluteFolderOf(real), true) &&
           trustedAndClosed(absoluteFolderOf(path), true);
}

bool isTrustedFolder(const std::string& path) {
    return trustedAndClosed(path, true);
}

} // namespace platform::posix
