#pragma once

#include "core/CodePage.h"

#include <string>
#include <string_view>

// The files and code pages of the system the tests run on, for the core's tests over real
// files: POSIX and iconv on Linux, the Win32 API on Windows.
#ifdef _WIN32
#include "platform/win32/Win32CodePages.h"
#include "platform/win32/Win32FileSystem.h"

using SystemFileSystem = platform::win32::Win32FileSystem;

// A code page by the name the Linux build gives it ("UTF-8", "CP932").
inline core::CodePage systemCodePage(const std::string& name) {
    return platform::win32::codePage(name == "UTF-8" ? 65001u
                                                     : unsigned(std::stoul(name.substr(2))));
}

// The bytes of a file that the engine began from nothing, written with "\n" in a test: such a
// file takes the system's own line ending.
inline core::Bytes newFileBytes(std::string_view lines) {
    core::Bytes bytes;
    for (char c : lines) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}
#else
#include "platform/posix/IconvCodePages.h"
#include "platform/posix/PosixFileSystem.h"

using SystemFileSystem = platform::posix::PosixFileSystem;

inline core::CodePage systemCodePage(const std::string& name) {
    return platform::posix::codePage(name);
}

inline core::Bytes newFileBytes(std::string_view lines) {
    return core::Bytes(lines);
}
#endif
