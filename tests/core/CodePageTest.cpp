#include "core/CodePage.h"
#include "platform/posix/IconvCodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::Bytes;
using core::Text;

// The code pages that people's files are in come from iconv, the reference converter.
core::CodePage page(const char* codeset) {
    return platform::posix::codePage(codeset);
}

Text cp932Run(const Text& text) {
    return u"\U000E0001" + text + u"\U000E007F";
}

std::string hex(const Bytes& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        static const char digits[] = "0123456789abcdef";
        out += {digits[b >> 4], digits[b & 15], ' '};
    }
    return out;
}

// A small code page of its own, to show the rule apart from iconv: ASCII; 0xA0 + n is one byte
// for U+3040 + n; 0x81 and a trail byte 0x40 + n is U+4E00 + n, and 0x82 is a second lead byte
// for the same characters, which encode back with 0x81 only.
class ToyConverter final : public core::CodePageConverter {
public:
    Decoded decode(core::BytesView bytes, Text& text, bool) const override {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                text.push_back(b);
                ++i;
            } else if (b >= 0xA0 && b <= 0xBF) {
                text.push_back(char16_t(0x3040 + b - 0xA0));
                ++i;
            } else if (b == 0x81 || b == 0x82) {
                if (i + 1 == bytes.size())
                    return {i, true};
                const auto trail = static_cast<unsigned char>(bytes[i + 1]);
                if (trail < 0x40 || trail > 0x7E)
                    return {i, false};
                text.push_back(char16_t(0x4E00 + trail - 0x40));
                i += 2;
            } else {
                return {i, false};
            }
        }
        return {i, false};
    }
    std::size_t encode(core::TextView text, Bytes& bytes) const override {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c < 0x80)
                bytes += char(c);
            else if (c >= 0x3040 && c <= 0x305F)
                bytes += char(0xA0 + c - 0x3040);
            else if (c >= 0x4E00 && c <= 0x4E3E)
                bytes += {'\x81', char(0x40 + c - 0x4E00)};
            else
                return i;
        }
        return text.size();
    }
};

core::CodePage toy() {
    return core::CodePage("TOY", std::make_shared<ToyConverter>());
}

TEST(CodePageTest, ConvertsBothWaysInEachCodePage) {
    const struct {
        const char* codeset;
        Text text;
        Bytes bytes;
    } cases[] = {
        {"UTF-8", u"日本 abc", "\xE6\x97\xA5\xE6\x9C\xAC abc"},
        {"CP932", u"日本 abc", "\x93\xFA\x96\x7B abc"},
        {"CP932", u"表示ソ", "\x95\x5C\x8E\xA6\x83\x5C"}, // trail bytes that look like "\"
        {"CP932", u"ｱｲ", "\xB1\xB2"},                     // half-width katakana: one byte each
        {"EUC-JP", u"日本 abc", "\xC6\xFC\xCB\xDC abc"},
        {"SHIFT_JIS", u"プロキシ", "\x83\x76\x83\x8D\x83\x4C\x83\x56"},
        {"TOY", u"a\u3041\u4E01", "a\xA1\x81\x41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        const core::CodePage codePage = std::string(c.codeset) == "TOY" ? toy() : page(c.codeset);
        EXPECT_EQ(codePage.name(), c.codeset);
        EXPECT_EQ(codePage.encode(c.text), c.bytes);
        EXPECT_EQ(codePage.decode(c.bytes), c.text);
    }
}

// A character that the code page cannot hold is never stored as "?": the text is refused.
// Only what people read (the terminal) shows it as "?".
TEST(CodePageTest, TextTheCodePageCannotHoldIsRefusedNeverSubstituted) {
    const Text lone = Text(u"a") + char16_t(0xD800) + u"b";
    const struct {
        const char* codeset;
        Text text;
        Bytes shown;
    } cases[] = {
        {"CP932", u"a\u00e9\U0001F600日", "a??\x93\xFA"},
        {"CP932", u"Caf\u00e9\u2615", "Caf??"},
        {"EUC-JP", u"\U0001F600x", "?x"},
        {"CP1252", u"山田", "??"},
        {"UTF-8", lone, "a?b"}, // half a surrogate pair is no character
        {"CP932", lone, "a?b"},
        // A CP932 run whose character CP932 lacks (the markers are never typed, but a run
        // could be edited): refused for a file, shown as its character where the terminal's
        // code page has it.
        {"CP1252", cp932Run(u"\u00e9"), "\xE9"},
        {"CP1251", cp932Run(u"\u00e9"), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        const core::CodePage codePage = page(c.codeset);
        EXPECT_EQ(codePage.encode(c.text), std::nullopt);
        EXPECT_EQ(codePage.encodeForDisplay(c.text), c.shown);
    }
    EXPECT_EQ(toy().encode(u"a\u00e9"), std::nullopt);
    EXPECT_EQ(toy().encodeForDisplay(u"\u00e9\u4E01\U0001F600"), "?\x81\x41?");
}

// A file from another machine may hold bytes that the code page cannot decode: they must come
// back out as the same bytes, or a switch or a save would rewrite them as something else.
TEST(CodePageTest, AnyBytesComeBackOutUnchanged) {
    const struct {
        const char* codeset;
        Bytes bytes;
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
        {"CP932", Bytes("a\0b", 3)},
        {"TOY", "\x82\x41\xFF\x81"}, // a second code of a character, a stray byte, a lead byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codeset) + " " + hex(c.bytes));
        const core::CodePage codePage = std::string(c.codeset) == "TOY" ? toy() : page(c.codeset);
        const Text text = codePage.decode(c.bytes);
        EXPECT_EQ(codePage.encode(text), c.bytes);
        // Saved together with typed text, they still keep their bytes.
        EXPECT_EQ(codePage.encode(u"x" + text + u"y"), "x" + c.bytes + "y");
    }
}

TEST(CodePageTest, UndecodableBytesReadAsCp932OrEscapesBesideReadableText) {
    const core::CodePage utf8 = page("UTF-8");
    const struct {
        Bytes bytes;
        Text text;
    } cases[] = {
        // A file from Windows: CP932 shows readably, between invisible markers.
        {"\x89\xEF\x8E\xD0 \x83v\x83\x8D\x83L\x83V.example",
         cp932Run(u"会社") + u" " + cp932Run(u"プロキシ") + u".example"},
        {"\xB1\xB2", cp932Run(u"ｱｲ")},
        // Bytes that are no CP932 either stay bytes.
        {"\xE6\x97\xA5\x89 a", Text(u"日") + char16_t(0xDC89) + u" a"},
        {"\xFD", Text(1, char16_t(0xDCFD))},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"\xEF\xBB\xBF"
         "a",
         u"\uFEFFa"}, // a byte-order mark is text to the code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8.decode(c.bytes), c.text) << hex(c.bytes);

    // Typed text beside a CP932 run goes out in the code page, the run as CP932.
    EXPECT_EQ(utf8.encode(u"新 " + cp932Run(u"会社")), "\xE6\x96\xB0 \x89\xEF\x8E\xD0");

    EXPECT_EQ(page("CP932").decode("a\x93"), Text(u"a") + char16_t(0xDC93));
    EXPECT_EQ(page("CP932").decode("\x87\x90"), Text({char16_t(0xDC87), char16_t(0xDC90)}))
        << "a duplicate code is kept as its bytes";
    EXPECT_EQ(toy().decode("a\x82\x41\xFF\x81\x41"), Text({u'a', 0xDC82, 0xDC41, 0xDCFF, 0x4E01}));
}

TEST(CodePageTest, WithoutItsConvertersACodePageReadsAndWritesUtf8) {
    // No CP932 converter: nothing reads as a CP932 run, and a run's text is written as UTF-8.
    const core::CodePage utf8("UTF-8", nullptr);
    EXPECT_EQ(utf8.decode("\x89\xEF"), Text({0xDC89, 0xDCEF}));
    EXPECT_EQ(utf8.encode(cp932Run(u"会社")), "\xE4\xBC\x9A\xE7\xA4\xBE");

    // A codeset that the system cannot convert is read as UTF-8 and cut anywhere.
    const core::CodePage unknown = page("NO-SUCH-CODESET");
    EXPECT_EQ(unknown.name(), "NO-SUCH-CODESET");
    EXPECT_EQ(unknown.decode("\xE6\x97\xA5\x89\xEF"), Text(u"日") + cp932Run(u"会"));
    EXPECT_EQ(unknown.encode(u"日\U0001F600"), "\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(unknown.truncate("\xE6\x97\xA5", 2), "\xE6\x97");
}

TEST(CodePageTest, TruncatesAtCharacterBoundaries) {
    const struct {
        const char* codeset;
        Bytes bytes;
        std::size_t max;
        std::size_t expected;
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
        {"TOY", "a\x81\x41\x81\x42", 4, 3},
        {"TOY", "\xFF\x81\x41", 2, 1}, // past a byte that is no character, to the cut one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codeset) + " max " + std::to_string(c.max));
        const core::CodePage codePage = std::string(c.codeset) == "TOY" ? toy() : page(c.codeset);
        EXPECT_EQ(codePage.truncate(c.bytes, c.max), c.bytes.substr(0, c.expected));
    }
}

// A switch reads trelvy.ini in its code page and writes wwwc.ini in WWWC's: characters are
// converted, and bytes that trelvy.ini's code page did not decode go across as they are.
TEST(CodePageTest, TextReadInOneCodePageIsWrittenInAnother) {
    const struct {
        const char* from;
        Bytes stored;
        const char* to;
        Bytes written;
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
        EXPECT_EQ(page(c.to).encode(page(c.from).decode(c.stored)), c.written);
    }
}

} // namespace
