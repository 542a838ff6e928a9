#include "platform/win32/Win32CodePages.h"

#include <windows.h>

#include <climits>

namespace platform::win32 {

namespace {

constexpr unsigned kUtf8 = 65001;
constexpr unsigned kGb18030 = 54936;

// Pages whose conversion takes no MB_ERR_INVALID_CHARS or WC_NO_BEST_FIT_CHARS (the stateful
// ones and the symbol page), and the numbers below 4, which stand for whichever page the system
// or the thread uses (CP_ACP, CP_OEMCP...) and so name none.
bool strictlyConvertible(unsigned codePage) {
    return !(codePage < 4 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
             codePage == 52936 || (codePage >= 57002 && codePage <= 57011) || codePage == 65000);
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::shared_ptr<const Win32CodePageConverter> Win32CodePageConverter::open(unsigned codePage) {
    CPINFOEXW info{};
    if (!strictlyConvertible(codePage) || !GetCPInfoExW(codePage, 0, &info))
        return nullptr;
    const bool dbcs = info.MaxCharSize == 2 && info.LeadByte[0] != 0;
    return std::shared_ptr<const Win32CodePageConverter>(
        new Win32CodePageConverter(codePage, info.MaxCharSize, dbcs));
}

Win32CodePageConverter::Win32CodePageConverter(unsigned codePage, unsigned maxCharSize, bool dbcs)
    : codePage_(codePage), maxCharSize_(maxCharSize ? maxCharSize : 1), dbcs_(dbcs),
      unicode_(codePage == kUtf8 || codePage == kGb18030) {}

// Appends the text of bytes when every byte of them belongs to a character of the code page.
bool Win32CodePageConverter::decodeAll(core::BytesView bytes, core::Text& text) const {
    if (bytes.empty())
        return true;
    if (bytes.size() > INT_MAX)
        return false;
    const int inLength = int(bytes.size());
    const int length =
        MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
    if (length <= 0)
        return false;
    const std::size_t at = text.size();
    text.resize(at + std::size_t(length));
    const int written = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), inLength,
                                            reinterpret_cast<wchar_t*>(&text[at]), length);
    if (written != length) {
        text.resize(at);
        return false;
    }
    return true;
}

// Appends text in the code page when the code page holds every character of it as it is: no
// default character put in, and nothing written that reads back as another character (a best
// fit, which the flag should prevent already; checked, not trusted).
bool Win32CodePageConverter::encodeAll(core::TextView text, core::Bytes& bytes) const {
    if (text.empty())
        return true;
    if (text.size() > INT_MAX / 4)
        return false;
    const auto* in = reinterpret_cast<const wchar_t*>(text.data());
    const int inLength = int(text.size());
    // The Unicode pages take neither the best-fit flag nor the question about a default
    // character; for them a lone surrogate is what fails.
    const DWORD flags = unicode_ ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* askDefault = unicode_ ? nullptr : &usedDefault;
    const int length =
        WideCharToMultiByte(codePage_, flags, in, inLength, nullptr, 0, nullptr, askDefault);
    if (length <= 0 || usedDefault)
        return false;
    core::Bytes out(std::size_t(length), '\0');
    const int written = WideCharToMultiByte(codePage_, flags, in, inLength, out.data(), length,
                                            nullptr, askDefault);
    if (written != length || usedDefault)
        return false;
    core::Text back;
    if (!decodeAll(out, back) || back != text)
        return false;
    bytes += out;
    return true;
}

Win32CodePageConverter::Decoded Win32CodePageConverter::decode(core::BytesView bytes,
                                                               core::Text& text, bool) const {
    // The pages converted here keep no shift state, so resuming is starting afresh.
    if (decodeAll(bytes, text))
        return {bytes.size(), false};
    // Somewhere a sequence is no character: find it, taking one character at a time, each the
    // shortest run of bytes that converts on its own.
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= maxCharSize_ && at + length <= bytes.size();
             ++length) {
            if (decodeAll(bytes.substr(at, length), text)) {
                taken = length;
                break;
            }
        }
        if (taken == 0) {
            // Cut short: a lead byte with fewer bytes after it than a character can take.
            const auto lead = static_cast<unsigned char>(bytes[at]);
            const bool begins = dbcs_ ? IsDBCSLeadByteEx(codePage_, lead) != 0 : lead >= 0x80;
            return {at, maxCharSize_ > 1 && bytes.size() - at < maxCharSize_ && begins};
        }
        at += taken;
    }
    return {at, false};
}

std::size_t Win32CodePageConverter::encode(core::TextView text, core::Bytes& bytes) const {
    if (encodeAll(text, bytes))
        return text.size();
    // One character (a surrogate pair is one) at a time, up to the first that does not fit.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length =
            isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]) ? 2
                                                                                              : 1;
        if (!encodeAll(text.substr(at, length), bytes))
            break;
        at += length;
    }
    return at;
}

std::string codePageName(unsigned codePage) {
    if (codePage == kUtf8)
        return "UTF-8";
    return "CP" + std::to_string(codePage);
}

core::CodePage codePage(unsigned codePage) {
    // UTF-8 is converted by the rule itself; CP932 is wanted by every code page for its runs.
    std::shared_ptr<const Win32CodePageConverter> converter;
    if (codePage != kUtf8)
        converter = Win32CodePageConverter::open(codePage);
    return core::CodePage(codePageName(codePage), std::move(converter),
                          Win32CodePageConverter::open(932));
}

core::CodePage ansiCodePage() {
    return codePage(GetACP());
}

core::CodePage fileCodePage(core::FileEncoding encoding) {
    return encoding == core::FileEncoding::Utf8 ? codePage(kUtf8) : ansiCodePage();
}

} // namespace platform::win32
