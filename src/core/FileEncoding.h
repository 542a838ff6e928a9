#pragma once

#include "core/IniStore.h"
#include "core/Text.h"

namespace core {

// What a text file of ours is written in where the system's own code page is not UTF-8 (on
// Windows, the ANSI code page): the same file travels between a Windows machine and a Linux
// one, whose program writes it in UTF-8.
enum class FileEncoding {
    CodePage, // the system's code page, as a new file is written
    Utf8,
};

// A file that begins with a UTF-8 byte-order mark is UTF-8, and so is one that is UTF-8
// throughout (as the standard has it) and holds at least one byte beyond ASCII; anything else
// is in the system's code page. Text in a double-byte code page is seldom UTF-8 by chance, and
// then only for a few characters: such a file, say CP932's "ﾃｽ" (C3 BD), reads as UTF-8 (ý),
// as a Linux build and most editors read it.
FileEncoding fileEncoding(BytesView bytes);
// The same for the file at path as the store reads it; a missing or unreadable file is new.
FileEncoding fileEncoding(IniStore& store, const Path& path);

} // namespace core
