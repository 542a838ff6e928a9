#include "platform/win32/Win32CodePages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using core::Bytes;
using core::Text;

std::string hex(const Bytes& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        static const char digits[] = "0123456789abcdef";
        out += {digits[b >> 4], digits[b & 15], ' '};
    }
    return out;
}

std::shared_ptr<const platform::win32::Win32CodePageConverter> converter(unsigned codePage) {
    auto opened = platform::win32::Win32CodePageConverter::open(codePage);
    EXPECT_NE(opened, nullptr) << codePage;
    return opened;
}

Text cp932Run(const Text& text) {
    return u"\U000E0001" + text + u"\U000E007F";
}

// The converter stops at the first sequence that is no character. Left alone the system reads
// a lead byte with a trail byte it does not take as U+30FB and skips that second byte, so the
// text after it would be lost.
TEST(Win32CodePagesTest, DecodingStopsAtTheFirstSequenceThatIsNoCharacter) {
    const struct {
        unsigned codePage;
        Bytes bytes;
        Text text;
        std::size_t read;
        bool incomplete;
    } cases[] = {
        {932, "\x93\xFA\x96\x7B abc", u"日本 abc", 8, false},
        {932, "\x95\x5C\x8E\xA6\x83\x5C", u"表示ソ", 6, false}, // trail bytes that look like "\"
        {932, "\xB1\xB2", u"ｱｲ", 2, false},                     // half-width katakana
        {932,
         "a\x81\x20"
         "bc",
         u"a", 1, false}, // a trail byte that is none
        {932,
         "a\x81\x0A"
         "bc",
         u"a", 1, false},
        {932, "ab\x93", u"ab", 2, true}, // cut inside a character
        {932, "\x93\xFA\x93", u"日", 2, true},
        {1252, "Caf\xE9", u"Caf\u00e9", 4, false},
        {1252, "\x80\x9F", u"\u20AC\u0178", 2, false},
        {936, "\xC4\xE3\xBA\xC3", u"你好", 4, false},
        {936, "\xC4", u"", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + hex(c.bytes));
        Text text = u">";
        const auto decoded = converter(c.codePage)->decode(c.bytes, text);
        EXPECT_EQ(text, u">" + c.text);
        EXPECT_EQ(decoded.read, c.read);
        EXPECT_EQ(decoded.incomplete, c.incomplete);
    }
}

// The converter stops before the first character that the code page cannot hold. Left alone
// the system writes a near one instead (é as e in CP932, Ā as A in CP1252).
TEST(Win32CodePagesTest, EncodingStopsAtTheFirstCharacterThePageCannotHold) {
    const Text loneHigh = Text(u"a") + char16_t(0xD800);
    const Text loneLow = Text(u"a") + char16_t(0xDC00) + u"b";
    const struct {
        unsigned codePage;
        Text text;
        Bytes bytes;
        std::size_t read;
    } cases[] = {
        {932, u"日本 abc", "\x93\xFA\x96\x7B abc", 6},
        {932, u"表示ソｱ", "\x95\x5C\x8E\xA6\x83\x5C\xB1", 4},
        {932, u"Caf\u00e9", "Caf", 3}, // é: no best fit to e
        {932, u"a\u00e9\U0001F600日", "a", 1},
        {932, u"x\U0001F600", "x", 1}, // a surrogate pair is one character
        {932, loneHigh, "a", 1},       // half a pair is none
        {932, loneLow, "a", 1},
        {1252, u"Caf\u00e9", "Caf\xE9", 4},
        {1252, u"\u20AC5",
         "\x80"
         "5",
         2},
        {1252, u"x\u0100", "x", 1},  // Ā: no best fit to A
        {1252, u"1\u22122", "1", 1}, // minus sign: no best fit to "-"
        {1252, u"山田", "", 0},
        {1252, u"a?b", "a?b", 3}, // a question mark of the text's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + hex(c.bytes));
        Bytes bytes = ">";
        EXPECT_EQ(converter(c.codePage)->encode(c.text, bytes), c.read);
        EXPECT_EQ(bytes, ">" + c.bytes);
    }
}

TEST(Win32CodePagesTest, PagesThatCannotBeConvertedStrictlyAreRefused) {
    EXPECT_EQ(platform::win32::Win32CodePageConverter::open(50220), nullptr); // ISO-2022-JP
    EXPECT_EQ(platform::win32::Win32CodePageConverter::open(CP_ACP),
              nullptr); // whichever page is set
    EXPECT_EQ(platform::win32::Win32CodePageConverter::open(CP_OEMCP), nullptr);
    EXPECT_EQ(platform::win32::Win32CodePageConverter::open(99999), nullptr); // no code page at all
}

TEST(Win32CodePagesTest, NamesAsTheCoreNamesThem) {
    EXPECT_EQ(platform::win32::codePageName(932), "CP932");
    EXPECT_EQ(platform::win32::codePageName(1252), "CP1252");
    EXPECT_EQ(platform::win32::codePageName(65001), "UTF-8");
    EXPECT_EQ(platform::win32::codePage(932).name(), "CP932");
    EXPECT_EQ(platform::win32::ansiCodePage().name(), platform::win32::codePageName(GetACP()));
}

// The core's rules over the system's converter: any bytes read come back out unchanged, text
// that a page cannot hold is refused, and a character is never cut.
TEST(Win32CodePagesTest, TheCoreRulesHoldOverTheSystemsConverter) {
    const struct {
        unsigned codePage;
        Bytes bytes;
    } kept[] = {
        {932, "a\x81\x20"
              "bc"},               // read as U+30FB by the system alone
        {932, "\x87\x90\x81\xE0"}, // two codes of one character
        {932, "\xE6\x97\xA5\x93"}, // UTF-8, then a lone lead byte
        {932, Bytes("a\0b", 3)},
        {1252, "\x81\x8D\x8F\x90\x9D"},   // bytes CP1252 leaves without a character
        {65001, "\x89\xEF\x8E\xD0 \xFF"}, // CP932 in a UTF-8 file, and a stray byte
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + hex(c.bytes));
        const core::CodePage page = platform::win32::codePage(c.codePage);
        const Text text = page.decode(c.bytes);
        EXPECT_EQ(page.encode(text), c.bytes);
        EXPECT_EQ(page.encode(u"x" + text + u"y"), "x" + c.bytes + "y");
    }
    EXPECT_EQ(platform::win32::codePage(932).decode("a\x81\x20"),
              Text(u"a") + char16_t(0xDC81) + u" ");
    EXPECT_EQ(platform::win32::codePage(932).decode("\x87\x90"),
              Text({char16_t(0xDC87), char16_t(0xDC90)}))
        << "a duplicate code is kept as its bytes";
    EXPECT_EQ(platform::win32::codePage(65001).decode("\x89\xEF\x8E\xD0"), cp932Run(u"会社"));

    EXPECT_EQ(platform::win32::codePage(932).encode(u"Caf\u00e9"), std::nullopt);
    EXPECT_EQ(platform::win32::codePage(932).encodeForDisplay(u"Caf\u00e9\u2615日"),
              "Caf??\x93\xFA");
    EXPECT_EQ(platform::win32::codePage(1252).encode(u"山田"), std::nullopt);
    EXPECT_EQ(platform::win32::codePage(1252).encode(u"x\u0100"), std::nullopt);

    const struct {
        Bytes bytes;
        std::size_t max;
        std::size_t expected;
    } cuts[] = {
        {"a\x93\xFA\x96\x7B", 2, 1},
        {"a\x93\xFA\x96\x7B", 3, 3},
        {"\x83\x5C\x83\x5C", 3, 2}, // a "\" trail byte is no boundary
        {"\xB1\xB2\xB3", 2, 2},     // single-byte katakana
    };
    for (const auto& c : cuts)
        EXPECT_EQ(platform::win32::codePage(932).truncate(c.bytes, c.max),
                  c.bytes.substr(0, c.expected))
            << hex(c.bytes) << " max " << c.max;
}

// A switch reads trelvy.ini in its code page and writes wwwc.ini in WWWC's.
TEST(Win32CodePagesTest, TextReadInOneCodePageIsWrittenInAnother) {
    const struct {
        unsigned from;
        Bytes stored;
        unsigned to;
        Bytes written;
    } cases[] = {
        {65001, "\xE5\xB1\xB1\xE7\x94\xB0", 932, "\x8E\x52\x93\x63"}, // 山田
        {65001, "Caf\xC3\xA9", 1252, "Caf\xE9"},
        {932, "\x8E\x52\x93\x63", 65001, "\xE5\xB1\xB1\xE7\x94\xB0"},
        {65001, "\x89\xEF\x8E\xD0", 1252, "\x89\xEF\x8E\xD0"}, // CP932 stays CP932
        {65001, "a\xFF", 932, "a\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(platform::win32::codePage(c.to).encode(
                      platform::win32::codePage(c.from).decode(c.stored)),
                  c.written);
    }
}

} // namespace
