#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class AnsiCodePageTest : public ::testing::Test {
protected:
    void TearDown() override { platform::setAnsiCodesetForTesting({}); }
};

TEST_F(AnsiCodePageTest, TheTestLocaleIsUtf8AndAskingLeavesTheProcessLocaleAlone) {
    // ctest runs every test under LC_ALL=C.UTF-8.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(platform::ansiCodeset(), "UTF-8");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);

    // Plain ASCII is what the C locale reports; it counts as UTF-8.
    platform::setAnsiCodesetForTesting("ANSI_X3.4-1968");
    EXPECT_EQ(platform::ansiCodeset(), "UTF-8");
}

TEST_F(AnsiCodePageTest, ConvertsBothWaysInEachCodePage) {
    const struct {
        const char* codeset;
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "日本 abc", "\xE6\x97\xA5\xE6\x9C\xAC abc"},
        {"CP932", "日本 abc", "\x93\xFA\x96\x7B abc"},
        {"CP932", "表示ソ", "\x95\x5C\x8E\xA6\x83\x5C"}, // trail bytes that look like "\"
        {"CP932", "ｱｲ", "\xB1\xB2"},                     // half-width katakana: one byte each
        {"EUC-JP", "日本 abc", "\xC6\xFC\xCB\xDC abc"},
        {"SHIFT_JIS", "プロキシ", "\x83\x76\x83\x8D\x83\x4C\x83\x56"},
    };
    for (const auto& c : cases) {
        platform::setAnsiCodesetForTesting(c.codeset);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(platform::toAnsi(text), c.bytes) << c.codeset << " " << c.text;
        EXPECT_EQ(platform::fromAnsi(c.bytes), text) << c.codeset << " " << c.text;
    }
}

TEST_F(AnsiCodePageTest, UnrepresentableCharactersBecomeQuestionMarks) {
    platform::setAnsiCodesetForTesting("CP932");
    EXPECT_EQ(platform::toAnsi(QString::fromUtf8("a\u00e9\U0001F600日")), "a??\x93\xFA");
    platform::setAnsiCodesetForTesting("EUC-JP");
    EXPECT_EQ(platform::toAnsi(QString::fromUtf8("\U0001F600x")), "?x");
    // Bytes that are no character of the code page read as replacement characters.
    platform::setAnsiCodesetForTesting("CP932");
    EXPECT_EQ(platform::fromAnsi("a\x93"), QString::fromUtf8("a\uFFFD"));
}

TEST_F(AnsiCodePageTest, TruncatesAtCharacterBoundaries) {
    const struct {
        const char* codeset;
        QByteArray bytes;
        qsizetype max;
        qsizetype expected;
    } cases[] = {
        {"UTF-8", "ab\xE6\x97\xA5", 4, 2},
        {"UTF-8", "ab\xE6\x97\xA5", 5, 5},
        {"UTF-8", "ab\xE6\x97\xA5x", 5, 5},
        {"UTF-8", "abcdef", 3, 3},
        {"CP932", "a\x93\xFA\x96\x7B", 2, 1},
        {"CP932", "a\x93\xFA\x96\x7B", 3, 3},
        {"CP932", "a\x93\xFA\x96\x7B", 4, 3},
        {"CP932", "\x83\x5C\x83\x5C", 3, 2}, // a "\" trail byte is no boundary
        {"CP932", "\xB1\xB2\xB3", 2, 2},     // single-byte katakana
        {"EUC-JP", "\xC6\xFC\xCB\xDC", 3, 2},
        {"UTF-8", "abc", 0, 0},
    };
    for (const auto& c : cases) {
        platform::setAnsiCodesetForTesting(c.codeset);
        EXPECT_EQ(platform::truncateAnsi(c.bytes, c.max), c.bytes.left(c.expected))
            << c.codeset << " max " << c.max;
    }
}

} // namespace
