#pragma once

#include "core/CodePage.h"
#include "core/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where Wine keeps a Win32 program's files, and how it names them. Paths are the system's bytes
// (UTF-8 text where a path is read as text).
namespace platform::posix {

// Equal when only the case of the letters A-Z differs, as Windows matches file names and Wine
// executable names; every other byte must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// How the code page a Windows path was read in shows the bytes of '\' and '~': glibc's
// Shift_JIS takes them for the yen sign and the overline.
struct AsciiLookalikes {
    bool yenSignIsBackslash = false;
    bool overlineIsTilde = false;
};

// Windows file names ignore case, and so does Wine for the programs it runs. The file at path
// when there is one; otherwise the one file in path's folder whose name equals path's name
// ignoring ASCII case, with the folder written as in path; empty when there is none or more
// than one. The folders on the way are taken as written. A Windows path with a drive letter
// (C:\...) names a file of the user's Wine prefix ($WINEPREFIX, else ~/.wine), found as Wine
// finds it: through the prefix's dosdevices, every part in any ASCII case; in such a path the
// lookalikes that the code page shows stand for '\' and '~'.
core::Path findFileIgnoringCase(const core::Path& path, AsciiLookalikes lookalikes = {});

// The lookalikes of a code page: glibc's Shift_JIS writes the yen sign as the byte of '\\' and
// the overline as that of '~'.
AsciiLookalikes asciiLookalikes(const core::CodePage& codePage);

// A path that trelvy.ini stores, as the system names the file: UTF-8, and a byte that did not
// decode in trelvy.ini's code page as that byte again.
core::Path pathFromText(core::TextView text);

// The file that a path read in codePage names, as WWWC under Wine finds it (findFileIgnoringCase
// with the code page's lookalikes); nothing when there is none.
std::optional<core::Path> findStoredFile(core::TextView stored, const core::CodePage& codePage);

// The folder a chooser for a Windows program's file opens in: the folder of currentPath when
// that folder exists; else drive_c of the user's Wine prefix ($WINEPREFIX, then ~/.wine) when it
// exists; else the home folder.
core::Path chooserStartFolder(const core::Path& currentPath);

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
Writes wineProgramWrites(std::int64_t pid, std::string_view executable,
                         std::string_view settingsName, const core::Path& target,
                         const core::Path& procRoot = "/proc");

// How a Win32 program under Wine was started, read from its process's entries: what
// startWineProgram needs to start it again as it was.
struct WineStart {
    // The command line as Wine keeps it: the program as given to wine (often a Windows path),
    // then its arguments.
    std::vector<std::string> arguments;
    // The working folder, as the system names it.
    std::string folder;
    // WINEPREFIX as the process had it; empty when it had none (its home's ~/.wine then, the
    // same user's).
    std::string prefix;
};

// How process pid, a Wine program running executable (any ASCII case, ".exe" or not), was
// started; nothing when it is gone, is another user's (never started again by this program),
// runs another program, or its entries under procRoot cannot be read.
std::optional<WineStart> readWineStart(std::int64_t pid, std::string_view executable,
                                       const core::Path& procRoot);

} // namespace platform::posix
