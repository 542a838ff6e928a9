#pragma once

#include "core/Text.h"

namespace core {

// Upper and lower case beyond ASCII are the system's knowledge (Unicode tables), not the C++
// library's: each platform tells the core how a character is written in lower case.
class TextCase {
public:
    virtual ~TextCase() = default;
    // The lower-case form of one character; unchanged when it has none.
    virtual char32_t toLower(char32_t c) const = 0;
};

// text with every character in lower case; what does not decode as UTF-16 stays as it is.
Text toLower(TextView text, const TextCase& textCase);

// Whether text begins with prefix, the two compared in lower case.
bool startsWithIgnoringCase(TextView text, TextView prefix, const TextCase& textCase);

} // namespace core
