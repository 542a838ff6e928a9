#include "core/PathText.h"

#include <string>

namespace core {

namespace {

Text fromUtf8Lenient(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        std::size_t length = b < 0x80             ? 1
                             : (b & 0xE0) == 0xC0 ? 2
                             : (b & 0xF0) == 0xE0 ? 3
                             : (b & 0xF8) == 0xF0 ? 4
                                                  : 0;
        char32_t c = length == 1   ? b
                     : length == 2 ? (b & 0x1F)
                     : length == 3 ? (b & 0x0F)
                                   : (b & 0x07);
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and numbers beyond Unicode are no characters.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        appendCodePoint(out, c);
        i += length;
    }
    return out;
}

// The system's own spelling of a name: bytes on POSIX systems, UTF-16 on Windows.
[[maybe_unused]] Text nativeText(const std::string& native) {
    return fromUtf8Lenient(native);
}
[[maybe_unused]] Text nativeText(const std::wstring& native) {
    return Text(native.begin(), native.end());
}

} // namespace

Text pathText(const Path& path) {
    return nativeText(path.native());
}

} // namespace core
