#pragma once

#include <string>

// Whether a file or folder can be trusted: nobody but the user running the program (or root)
// can have put it there or changed it. What the program reads its settings from, or loads code
// from, beside itself must pass this, since another user's file there would decide what we do.
namespace platform::posix {

// A regular file (or a link to one) that belongs to the user or root, in a folder that belongs
// to the user or root, with no group or other write permission on either: a sticky folder that
// everybody writes counts as open too. A link counts only when it is the user's or root's own
// as well, and both its folder and the folder of the file it leads to must pass.
bool isTrustedFile(const std::string& path);

// A folder (or a link to one) that belongs to the user or root and that neither group nor
// others may write.
bool isTrustedFolder(const std::string& path);

} // namespace platform::posix
