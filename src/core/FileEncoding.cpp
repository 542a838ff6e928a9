#include "core/FileEncoding.h"

namespace core {

namespace {

constexpr BytesView kUtf8Bom("\xEF\xBB\xBF", 3);

// The length of the UTF-8 sequence at bytes[at], or 0 where none begins: no overlong form, no
// surrogate, nothing above U+10FFFF.
std::size_t utf8Sequence(BytesView bytes, std::size_t at) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the byte after the lead
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

FileEncoding fileEncoding(BytesView bytes) {
    if (bytes.starts_with(kUtf8Bom))
        return FileEncoding::Utf8;
    bool beyondAscii = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8Sequence(bytes, at);
        if (length == 0)
            return FileEncoding::CodePage;
        beyondAscii = true;
        at += length;
    }
    return beyondAscii ? FileEncoding::Utf8 : FileEncoding::CodePage;
}

FileEncoding fileEncoding(IniStore& store, const Path& path) {
    FileEncoding encoding = FileEncoding::CodePage;
    store.readBytes(path, [&encoding](BytesView bytes) { encoding = fileEncoding(bytes); });
    return encoding;
}

} // namespace core
