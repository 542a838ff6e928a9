#pragma once

#include "core/CodePage.h"
#include "core/Text.h"

#include <windows.h>

namespace ui::win32 {

// Standard output and standard error of a program without a console of its own: the file or
// pipe a handle was redirected to, else the console of the program that started it (cmd.exe,
// PowerShell), else nowhere. Bytes for a file or pipe are in codePage, lines end in CR LF;
// a console is written as text.
class Console {
public:
    explicit Console(const core::CodePage& codePage) : m_codePage(codePage) {}
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // bytes in codePage, lines ending in LF; false when they could not all be written.
    bool writeOutput(core::BytesView bytes);
    // One line of text (its end added here); false when there is nowhere to write it (started
    // from a shortcut or Explorer: no console and no redirection).
    bool writeErrorLine(core::TextView text);

private:
    HANDLE stream(DWORD which);
    bool write(HANDLE handle, core::BytesView bytes);

    const core::CodePage& m_codePage;
    bool m_attachTried = false;
    HANDLE m_console = nullptr; // the parent's console, once attached
};

} // namespace ui::win32
