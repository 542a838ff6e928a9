#include "core/TextCase.h"

namespace core {

namespace {

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The character at text[i] and how many units it takes; a lone surrogate is a character of its
// own (the code page's escapes for bytes that do not decode are such).
char32_t characterAt(TextView text, std::size_t i, std::size_t& units) {
    const char16_t u = text[i];
    if (isHighSurrogate(u) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        units = 2;
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    units = 1;
    return u;
}

char32_t lowerOf(char32_t c, const TextCase& textCase) {
    // Surrogates are no characters: they stay whatever the system's tables say.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const char32_t lower = textCase.toLower(c);
    return lower > 0x10FFFF || (lower >= 0xD800 && lower <= 0xDFFF) ? c : lower;
}

} // namespace

Text toLower(TextView text, const TextCase& textCase) {
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        appendCodePoint(out, lowerOf(characterAt(text, i, units), textCase));
        i += units;
    }
    return out;
}

bool startsWithIgnoringCase(TextView text, TextView prefix, const TextCase& textCase) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < prefix.size()) {
        if (i >= text.size())
            return false;
        std::size_t textUnits = 1;
        std::size_t prefixUnits = 1;
        if (lowerOf(characterAt(text, i, textUnits), textCase) !=
            lowerOf(characterAt(prefix, j, prefixUnits), textCase))
            return false;
        i += textUnits;
        j += prefixUnits;
    }
    return true;
}

} // namespace core
