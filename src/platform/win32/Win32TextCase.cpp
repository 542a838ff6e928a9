#include "platform/win32/Win32TextCase.h"

#include <windows.h>

namespace platform::win32 {

char32_t Win32TextCase::toLower(char32_t c) const {
    // Surrogate code points and what lies beyond Unicode are no characters: nothing to map.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return c;
    wchar_t in[2];
    int length = 1;
    if (c < 0x10000) {
        in[0] = wchar_t(c);
    } else {
        in[0] = wchar_t(0xD800 + ((c - 0x10000) >> 10));
        in[1] = wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        length = 2;
    }
    wchar_t out[4];
    const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, length, out, 4,
                                      nullptr, nullptr, 0);
    // One character back, as one unit or one pair; anything else keeps the character.
    if (written == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF))
        return char32_t(out[0]);
    if (written == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 &&
        out[1] <= 0xDFFF)
        return 0x10000 + ((char32_t(out[0]) - 0xD800) << 10) + (char32_t(out[1]) - 0xDC00);
    return c;
}

} // namespace platform::win32
