#include "platform/posix/PosixTextCase.h"
#include "core/CommandLine.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

TEST(PosixTextCaseTest, LowerCaseBeyondAsciiInAnyLocale) {
    // The user's locale must not matter: a EUC-JP or C locale matches names as UTF-8 does.
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        const platform::posix::PosixTextCase textCase;
        EXPECT_EQ(textCase.toLower(U'A'), U'a') << locale;
        EXPECT_EQ(textCase.toLower(0xC4), char32_t(0xE4)) << locale;       // Ä
        EXPECT_EQ(textCase.toLower(0xFF2F), char32_t(0xFF4F)) << locale;   // full-width O
        EXPECT_EQ(textCase.toLower(0x391), char32_t(0x3B1)) << locale;     // Greek Alpha
        EXPECT_EQ(textCase.toLower(0x10400), char32_t(0x10428)) << locale; // beyond 16 bits
        EXPECT_EQ(textCase.toLower(0x3042), char32_t(0x3042)) << locale;   // no case
        const std::vector<core::Text> names = {u"\u00C4rger", u"\uFF2F\uFF26\uFF26"};
        EXPECT_EQ(core::findProfile(names, u"\u00E4r", textCase), 0) << locale;
        EXPECT_EQ(core::findProfile(names, u"\uFF4F\uFF46", textCase), 1) << locale;
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace
