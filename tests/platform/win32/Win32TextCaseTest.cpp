#include "platform/win32/Win32TextCase.h"
#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Win32TextCaseTest, LowerCaseBeyondAscii) {
    const platform::win32::Win32TextCase textCase;
    const struct {
        char32_t upper;
        char32_t lower;
    } cases[] = {
        {U'A', U'a'},         {U'z', U'z'}, {0xC4, 0xE4}, // Ä
        {0xFF2F, 0xFF4F},                                 // full-width O
        {0x391, 0x3B1},                                   // Greek Alpha
        {0x10400, 0x10428}, // beyond 16 bits: a surrogate pair to the system
        {0x3042, 0x3042},   // no case
        {0xD800, 0xD800},   // a surrogate code point is no character
        {0x110000, 0x110000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textCase.toLower(c.upper), c.lower) << std::hex << unsigned(c.upper);

    const std::vector<core::Text> names = {u"\u00C4rger", u"\uFF2F\uFF26\uFF26", u"\U00010400x"};
    EXPECT_EQ(core::findProfile(names, u"\u00E4r", textCase), 0);
    EXPECT_EQ(core::findProfile(names, u"\uFF4F\uFF46", textCase), 1);
    EXPECT_EQ(core::findProfile(names, u"\U00010428X", textCase), 2);
}

} // namespace
