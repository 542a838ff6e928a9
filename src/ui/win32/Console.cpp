#include "ui/win32/Console.h"

#include <algorithm>
#include <string>

namespace ui::win32 {

Console::~Console() {
    if (m_console)
        CloseHandle(m_console);
}

HANDLE Console::stream(DWORD which) {
    // A handle given by the caller (cmd's "> file", a pipe, a test's CreateProcess) comes first:
    // a program of the window subsystem that is started so has it.
    const HANDLE given = GetStdHandle(which);
    if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN)
        return given;
    if (!m_attachTried) {
        m_attachTried = true;
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            const HANDLE console =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (console != INVALID_HANDLE_VALUE)
                m_console = console;
        }
    }
    return m_console;
}

bool Console::write(HANDLE handle, core::BytesView bytes) {
    if (!handle)
        return false;
    // Windows' line ends.
    std::string lines;
    lines.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            lines.push_back('\r');
        lines.push_back(bytes[i]);
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console shows text whatever its own code page is.
        const core::Text text = m_codePage.decode(lines);
        const std::wstring wide(text.begin(), text.end());
        DWORD written = 0;
        return wide.empty() || (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                              &written, nullptr) &&
                                written == wide.size());
    }
    std::size_t done = 0;
    while (done < lines.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(lines.size() - done, 1 << 20));
        if (!WriteFile(handle, lines.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool Console::writeOutput(core::BytesView bytes) {
    if (bytes.empty())
        return true;
    return write(stream(STD_OUTPUT_HANDLE), bytes);
}

bool Console::writeErrorLine(core::TextView text) {
    const HANDLE handle = stream(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle && GetConsoleMode(handle, &mode)) {
        // A console takes the text itself, characters beyond the code page included.
        std::wstring line(text.begin(), text.end());
        line += L"\r\n";
        DWORD written = 0;
        return WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written,
                             nullptr) != 0;
    }
    core::Bytes line = m_codePage.encodeForDisplay(text);
    line.push_back('\n');
    return write(handle, line);
}

} // namespace ui::win32
