#pragma once

#include "core/CodePage.h"
#include "core/FileEncoding.h"

#include <memory>
#include <string>

namespace platform::win32 {

// A Windows code page converted by MultiByteToWideChar and WideCharToMultiByte, strictly: a
// byte sequence that is no character of the code page and a character that it cannot hold stop
// the conversion. Left to themselves the system's functions do neither: an invalid byte becomes
// U+30FB (and takes the byte after it along) and é is written as e.
class Win32CodePageConverter final : public core::CodePageConverter {
public:
    // Nothing when the system has no such code page, or only one that cannot be converted
    // strictly (the stateful ISO-2022 pages and their like, which are no ANSI code page).
    static std::shared_ptr<const Win32CodePageConverter> open(unsigned codePage);

    Decoded decode(core::BytesView bytes, core::Text& text, bool resume = false) const override;
    std::size_t encode(core::TextView text, core::Bytes& bytes) const override;

    unsigned codePage() const { return codePage_; }

private:
    Win32CodePageConverter(unsigned codePage, unsigned maxCharSize, bool dbcs);
    bool decodeAll(core::BytesView bytes, core::Text& text) const;
    bool encodeAll(core::TextView text, core::Bytes& bytes) const;

    unsigned codePage_;
    unsigned maxCharSize_; // bytes in the longest character
    bool dbcs_;            // characters of one byte or a lead byte and a trail byte
    bool unicode_;         // a page that holds every character (UTF-8, GB18030)
};

// How the core names a Windows code page: "UTF-8" for 65001, else "CP" and its number.
std::string codePageName(unsigned codePage);

// A Windows code page with the core's lossless rules, and CP932 for the runs that a UTF-8
// file made on a Japanese Windows holds. A page that the system cannot convert reads and writes
// as UTF-8.
core::CodePage codePage(unsigned codePage);

// The system's ANSI code page (932 on a Japanese Windows), which wwwc.ini is written in, and a
// new trelvy.ini.
core::CodePage ansiCodePage();

// The code page of a file of ours in encoding (core::fileEncoding): UTF-8 for a trelvy.ini that
// a Linux build wrote, else the ANSI code page.
core::CodePage fileCodePage(core::FileEncoding encoding);

} // namespace platform::win32
