#include "platform/posix/IconvCodePages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(IconvCodePagesTest, TheTestLocaleIsUtf8AndAskingLeavesTheProcessLocaleAlone) {
    // ctest runs every test under LC_ALL=C.UTF-8.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(platform::posix::localeCodeset(), "UTF-8");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

TEST(IconvCodePagesTest, PlainAsciiAndEveryNameOfUtf8CountAsUtf8) {
    // Plain ASCII is what the C locale reports.
    for (const char* name : {"ANSI_X3.4-1968", "ascii", "US-ASCII", "utf8", "utf-8", ""})
        EXPECT_EQ(platform::posix::codesetName(name), "UTF-8") << name;
    for (const char* name : {"CP932", "EUC-JP", "eucJP", "ISO-8859-1"})
        EXPECT_EQ(platform::posix::codesetName(name), name);
}

// The converter is strict: it stops where a character does not convert, and the caller learns
// where and why.
TEST(IconvCodePagesTest, ConverterStopsAtWhatDoesNotConvert) {
    EXPECT_EQ(platform::posix::IconvConverter::open("NO-SUCH-CODESET"), nullptr);
    const auto cp932 = platform::posix::IconvConverter::open("CP932");
    ASSERT_NE(cp932, nullptr);

    const struct {
        core::Bytes bytes;
        std::size_t read;
        bool incomplete;
        core::Text text;
    } decodes[] = {
        {"a\x93\xFA", 3, false, u"a日"},
        {"a\x93", 1, true, u"a"}, // a lead byte cut off at the end
        {"a\xFD"
         "b",
         1, false, u"a"}, // a byte that begins no character
        {"", 0, false, u""},
    };
    for (const auto& d : decodes) {
        core::Text text;
        const auto decoded = cp932->decode(d.bytes, text);
        EXPECT_EQ(decoded.read, d.read) << d.bytes;
        EXPECT_EQ(decoded.incomplete, d.incomplete) << d.bytes;
        EXPECT_EQ(text, d.text) << d.bytes;
    }

    const struct {
        core::Text text;
        std::size_t read;
        core::Bytes bytes;
    } encodes[] = {
        {u"日a", 2,
         "\x93\xFA"
         "a"},
        {u"a\u00e9b", 1, "a"},
        {core::Text(u"a") + char16_t(0xD800) + u"b", 1, "a"}, // half a surrogate pair
        {core::Text(u"a") + char16_t(0xDC41), 1, "a"},
        {core::Text(u"a") + char16_t(0xD800), 1, "a"}, // cut off at the end
        {u"\U0001F600", 0, ""},
        {u"\uFEFF", 0, ""}, // no byte-order mark is taken off the text
    };
    for (const auto& e : encodes) {
        core::Bytes bytes;
        EXPECT_EQ(cp932->encode(e.text, bytes), e.read) << e.bytes;
        EXPECT_EQ(bytes, e.bytes);
    }
}

// A stateful code page keeps its shift state across a byte that the caller escapes, and each
// encoding ends in the initial state.
TEST(IconvCodePagesTest, StatefulCodePageResumesItsShiftState) {
    const auto jis = platform::posix::IconvConverter::open("ISO-2022-JP");
    ASSERT_NE(jis, nullptr);
    core::Text text;
    const core::Bytes bytes = "\x1B$B\x46\x7C\xFF\x4B\x5C\x1B(Bz"; // 日, a stray byte, 本, z
    auto decoded = jis->decode(bytes, text);
    ASSERT_EQ(decoded.read, 5u);
    decoded = jis->decode(core::BytesView(bytes).substr(6), text, true);
    EXPECT_EQ(decoded.read, bytes.size() - 6);
    EXPECT_EQ(text, u"日本z");

    core::Bytes out;
    EXPECT_EQ(jis->encode(u"日\u00e9", out), 1u);
    EXPECT_EQ(out, "\x1B$B\x46\x7C\x1B(B");
    EXPECT_EQ(platform::posix::codePage("ISO-2022-JP").encodeForDisplay(u"日\u00e9本"),
              "\x1B$B\x46\x7C\x1B(B?\x1B$B\x4B\x5C\x1B(B");
}

class WineEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};

private:
    std::vector<std::optional<std::string>> saved_;
};

// Wine takes LC_CTYPE as the C library does (LC_ALL, else LC_CTYPE, else LANG), and a locale
// that the C library cannot load leaves it at C.
TEST_F(WineEnvironmentTest, WineCodePageFollowsTheEnvironmentAsTheCLibraryReadsIt) {
    const struct {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        int codePage;
    } cases[] = {
        // A Japanese name, but no locale the C library could load.
        {"", "", "ja_JP.NOSUCHCODESET", 1252},
        {"", "ja_JP.NOSUCHCODESET", "C.UTF-8", 1252},
        {nullptr, "ja_JP.NOSUCHCODESET", nullptr, 1252},
        {"", "", "", 1252},
        {nullptr, nullptr, nullptr, 1252},
    };
    for (const auto& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_CTYPE", c.lcCtype);
        set("LANG", c.lang);
        EXPECT_EQ(platform::posix::wineAnsiCodePage(), c.codePage)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
            << (c.lang ? c.lang : "-");
        EXPECT_EQ(platform::posix::wwwcCodeset(), "CP1252");
    }
}

} // namespace
