#pragma once

#include <QString>

// Where Wine keeps a Win32 program's files, and how it names them.
namespace platform {

// Windows file names ignore case, and so does Wine for the programs it runs. The file at path
// when there is one; otherwise the one file in path's folder whose name equals path's name
// ignoring ASCII case, with the folder written as in path; empty when there is none or more
// than one. The folders on the way are taken as written. A Windows path with a drive letter
// (C:\...) names a file of the user's Wine prefix ($WINEPREFIX, else ~/.wine), found as Wine
// finds it: through the prefix's dosdevices, every part in any ASCII case.
QString findFileIgnoringCase(const QString& path);

// The folder a chooser for a Windows program's file opens in: the folder of currentPath when
// that folder exists; else drive_c of the user's Wine prefix ($WINEPREFIX, then ~/.wine) when it
// exists; else the home folder.
QString chooserStartFolder(const QString& currentPath);

// Whether a program writes a given file: yes, no, or it cannot be told.
enum class Writes { Yes, No, Unknown };

// Whether the Win32 program that process pid runs under Wine writes the file target, which a
// Windows program keeps as settingsName (any ASCII case) in its own program folder. Told from
// the process's entries under procRoot: the first word of its command line names the program
// as given to wine, a Windows path (mapped through $WINEPREFIX/dosdevices, the prefix ~/.wine
// when unset) or a Unix one, and its folder's file of that name is compared with target by
// device and inode. Unknown when the process is not there or is another user's, its entries
// cannot be read, it does not run executable, or its path cannot be followed (a relative or
// network path, a drive the prefix lacks, a folder that cannot be read).
Writes wineProgramWrites(qint64 pid, const QString& executable, const QString& settingsName,
                         const QString& target, const QString& procRoot = QStringLiteral("/proc"));

} // namespace platform
