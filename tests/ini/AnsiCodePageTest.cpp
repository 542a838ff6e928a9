#include "ini/AnsiCodePage.h"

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
}

// A file from another machine may hold bytes that the code page cannot decode: they must come
// back out as the same bytes, or a switch or a save would rewrite them as something else.
TEST_F(AnsiCodePageTest, AnyBytesComeBackOutUnchanged) {
    const struct {
        const char* codeset;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "\x89\xEF\x8E\xD0"}, // "会社" in CP932
        {"UTF-8", "a\x93\xFA"
                  "b\xE6\x97\xA5"},             // CP932 and UTF-8 mixed
        {"UTF-8", "\xE6\x97"},                  // cut inside a character
        {"UTF-8", "\xC0\xAF \xE0\x80\xAF"},     // overlong forms
        {"UTF-8", "\xED\xA0\x80\xED\xB3\x89"},  // surrogates written as UTF-8
        {"UTF-8", "\xF4\x90\x80\x80 \xFF\xFE"}, // beyond U+10FFFF; bytes UTF-8 never uses
        // U+10000 (whose low half is U+DC00), then a stray byte.
        {"UTF-8", "\xF0\x90\x80\x80\x80"},
        // Tag characters around CP932.
        {"UTF-8", "\xF3\xA0\x80\x81\x89\xEF\xF3\xA0\x81\xBF"},
        {"EUC-JP", "\x89\xEF\x8E\xD0\xC6\xFC"}, // CP932 bytes before EUC-JP ones
        {"EUC-JP", "\xC6"},                     // a lone lead byte at the end
        {"CP932", "\x87\x90\x81\xE0"},          // two codes of one character
        {"CP932", "\xE6\x97\xA5\x93"},          // UTF-8, then a lone lead byte
        {"CP932", QByteArray("a\0b", 3)},
    };
    for (const auto& c : cases) {
        platform::setAnsiCodesetForTesting(c.codeset);
        const QString text = platform::fromAnsi(c.bytes);
        EXPECT_EQ(platform::toAnsi(text), c.bytes)
            << c.codeset << " " << c.bytes.toHex(' ').constData();
        // Saved together with typed text, they still keep their bytes.
        EXPECT_EQ(platform::toAnsi(QStringLiteral("x") + text + QStringLiteral("y")),
                  "x" + c.bytes + "y")
            << c.codeset << " " << c.bytes.toHex(' ').constData();
    }
}

QString cp932Run(const char* utf8) {
    return QString::fromUcs4(U"\U000E0001") + QString::fromUtf8(utf8) +
           QString::fromUcs4(U"\U000E007F");
}

TEST_F(AnsiCodePageTest, UndecodableBytesReadAsCp932OrEscapesBesideReadableText) {
    platform::setAnsiCodesetForTesting("UTF-8");
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        // A file from Windows: CP932 shows readably, between invisible markers.
        {"\x89\xEF\x8E\xD0 \x83v\x83\x8D\x83L\x83V.example",
         cp932Run("会社") + " " + cp932Run("プロキシ") + ".example"},
        {"\xB1\xB2", cp932Run("ｱｲ")},
        // Bytes that are no CP932 either stay bytes.
        {"\xE6\x97\xA5\x89 a", QString::fromUtf8("日") + QChar(0xDC89) + QStringLiteral(" a")},
        {"\xFD", QString(QChar(0xDCFD))},
        {"\xF0\x90\x80\x80", QString::fromUtf8("\U00010000")},
        {"\xEF\xBF\xBD", QString(QChar(0xFFFD))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fromAnsi(c.bytes), c.text) << c.bytes.toHex(' ').constData();

    // Typed text beside a CP932 run goes out in the code page, the run as CP932.
    EXPECT_EQ(platform::toAnsi(QStringLiteral("新 ") + cp932Run("会社")),
              "\xE6\x96\xB0 \x89\xEF\x8E\xD0");

    platform::setAnsiCodesetForTesting("CP932");
    EXPECT_EQ(platform::fromAnsi("a\x93"), QStringLiteral("a") + QChar(0xDC93));
    EXPECT_EQ(platform::fromAnsi("\x87\x90"), QString() + QChar(0xDC87) + QChar(0xDC90))
        << "a duplicate code is kept as its bytes";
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
