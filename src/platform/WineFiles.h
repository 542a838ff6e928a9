#pragma once

#include <QString>

// Where Wine keeps a Win32 program's files, and how it names them.
namespace platform {

// Windows file names ignore case, and so does Wine for the programs it runs. The file at path
// when there is one; otherwise the one file in path's folder whose name equals path's name
// ignoring ASCII case, with the folder written as in path; empty when there is none or more
// than one. The folders on the way are taken as written.
QString findFileIgnoringCase(const QString& path);

// The folder a chooser for a Windows program's file opens in: the folder of currentPath when
// that folder exists; else drive_c of the user's Wine prefix ($WINEPREFIX, then ~/.wine) when it
// exists; else the home folder.
QString chooserStartFolder(const QString& currentPath);

} // namespace platform
