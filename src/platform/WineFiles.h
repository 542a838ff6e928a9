#pragma once

#include <QString>

// Wine's file rules for the Qt front end; platform/posix/WineFiles.h tells what they are.
namespace platform {

// Windows file names ignore case, and so does Wine: see posix::findFileIgnoringCase. A Windows
// path read in a code page that shows the bytes of \ and ~ as the yen sign and the overline
// (glibc's Shift_JIS) has them stand for the separator and the tilde.
QString findFileIgnoringCase(const QString& path);

// The folder a chooser for a Windows program's file opens in: see posix::chooserStartFolder.
QString chooserStartFolder(const QString& currentPath);

} // namespace platform
