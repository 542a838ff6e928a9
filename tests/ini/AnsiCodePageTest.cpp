#include "ini/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

QString cp932Run(const char* utf8) {
    return QString::fromUcs4(U"\U000E0001") + QString::fromUtf8(utf8) +
           QString::fromUcs4(U"\U000E007F");
}

class AnsiCodePageTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::setAnsiCodesetForTesting({});
        platform::setWwwcCodesetForTesting({});
    }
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

// A character that the code page cannot hold is never stored as "?": the text is refused.
// Only what people read (the terminal) shows it as "?".
TEST_F(AnsiCodePageTest, TextTheCodePageCannotHoldIsRefusedNeverSubstituted) {
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const struct {
        const char* codeset;
        QString text;
        QByteArray shown;
    } cases[] = {
        {"CP932", QString::fromUtf8("a\u00e9\U0001F600日"), "a??\x93\xFA"},
        {"CP932", QString::fromUtf8("Caf\u00e9\u2615"), "Caf??"},
        {"EUC-JP", QString::fromUtf8("\U0001F600x"), "?x"},
        {"CP1252", QString::fromUtf8("山田"), "??"},
        {"UTF-8", lone, "a?b"}, // half a surrogate pair is no character
        {"CP932", lone, "a?b"},
        // A CP932 run whose character CP932 lacks (the markers are never typed, but a run
        // could be edited): refused for a file, shown as its character where the terminal's
        // code page has it.
        {"CP1252", cp932Run("\u00e9"), "\xE9"},
        {"CP1251", cp932Run("\u00e9"), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        platform::setAnsiCodesetForTesting(c.codeset);
        EXPECT_EQ(platform::toAnsi(c.text), std::nullopt);
        EXPECT_EQ(platform::encodeAnsi(c.text, c.codeset), std::nullopt);
        EXPECT_EQ(platform::toAnsiForDisplay(c.text), c.shown);
    }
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

// A switch reads trelvy.ini in its code page and writes wwwc.ini in WWWC's: characters are
// converted, and bytes that trelvy.ini's code page did not decode go across as they are.
TEST_F(AnsiCodePageTest, TextReadInOneCodePageIsWrittenInAnother) {
    const struct {
        const char* from;
        QByteArray stored;
        const char* to;
        QByteArray written;
    } cases[] = {
        {"UTF-8", "\xE5\xB1\xB1\xE7\x94\xB0", "CP932", "\x8E\x52\x93\x63"}, // 山田
        {"EUC-JP", "\xBB\xB3\xC5\xC4", "CP932", "\x8E\x52\x93\x63"},
        {"UTF-8", "Caf\xC3\xA9", "CP1252", "Caf\xE9"},
        {"CP932", "\x8E\x52\x93\x63", "UTF-8", "\xE5\xB1\xB1\xE7\x94\xB0"},
        // CP932 in a UTF-8 file stays CP932; a byte that decodes as nothing stays that byte.
        {"UTF-8", "\x89\xEF\x8E\xD0", "CP1252", "\x89\xEF\x8E\xD0"},
        {"UTF-8", "a\xFF", "CP932", "a\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const QString text = platform::decodeAnsi(c.stored, c.from);
        EXPECT_EQ(platform::encodeAnsi(text, c.to), c.written);
    }
}

// Measured with a Win32 program printing GetACP() under Wine 8.0 (tests/wine compares the
// table with Wine for every locale it can build).
TEST_F(AnsiCodePageTest, WineCodePageOfALocaleNameIsItsLanguagesWhateverItsCodeset) {
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {
        {"ja_JP.UTF-8", 932},
        {"ja_JP.eucJP", 932},
        {"ja_JP.SJIS", 932},
        {"ja_JP", 932},
        {"ja", 932},
        {"ja_US.UTF-8", 1252},
        {"en_US.UTF-8", 1252},
        {"en_JP.UTF-8", 1252},
        {"C", 1252},
        {"C.UTF-8", 1252},
        {"POSIX", 1252},
        {"de_DE", 1252},
        {"de_DE.UTF-8@euro", 1252},
        {"ru_RU.KOI8-R", 1251},
        {"uk_UA.UTF-8", 1251},
        {"zh_CN", 936},
        {"zh_SG.UTF-8", 936},
        {"zh_TW", 950},
        {"zh_HK.UTF-8", 950},
        {"ko_KR.EUC-KR", 949},
        {"th_TH.UTF-8", 874},
        {"pl_PL.UTF-8", 1250},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256},
        {"lt_LT.UTF-8", 1257},
        {"vi_VN.UTF-8", 1258},
        {"hi_IN.UTF-8", 65001},
        {"sr_RS.UTF-8", 1252},
        {"sr_RS.UTF-8@latin", 1250},
        {"uz_UZ.UTF-8@cyrillic", 1251},
        {"xx_YY.UTF-8", 1252},
        {"", 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::wineAnsiCodePage(c.locale), c.codePage) << c.locale;
    EXPECT_EQ(platform::codesetOfCodePage(932), "CP932");
    EXPECT_EQ(platform::codesetOfCodePage(65001), "UTF-8");
}

// Wine takes LC_CTYPE as the C library does (LC_ALL, else LC_CTYPE, else LANG), and a locale
// that the C library cannot load leaves it at C.
TEST_F(AnsiCodePageTest, WineCodePageFollowsTheEnvironmentAsTheCLibraryReadsIt) {
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_CTYPE"), qgetenv("LANG")};
    const struct {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        int codePage;
    } cases[] = {
        // A Japanese name, but no locale the C library could load.
        {"", "", "ja_JP.NOSUCHCODESET", 1252},
        {"", "ja_JP.NOSUCHCODESET", "C.UTF-8", 1252},
        {"", "", "", 1252},
    };
    for (const auto& c : cases) {
        qputenv("LC_ALL", c.lcAll);
        qputenv("LC_CTYPE", c.lcCtype);
        qputenv("LANG", c.lang);
        EXPECT_EQ(platform::wineAnsiCodePage(), c.codePage) << c.lcAll << c.lcCtype << c.lang;
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_CTYPE", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
