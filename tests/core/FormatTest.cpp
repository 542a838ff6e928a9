#include "core/Format.h"
#include "core/PathText.h"
#include "core/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatTest, MarkersTakeTheirArgumentsOnce) {
    const struct {
        std::u16string_view pattern;
        std::u16string_view expected;
    } cases[] = {
        {u"%1 and %2", u"a and %3"}, // an argument that looks like a marker stays as it is
        {u"%2%1", u"%3a"},
        {u"100% sure, %3", u"100% sure, c"},
        {u"%9%", u"%9%"},
        {u"%%1", u"%a"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::formatMessage(c.pattern, {u"a", u"%3", u"c"}), c.expected);
    // The message a switch shows for a value that WWWC's code page cannot hold.
    EXPECT_EQ(core::formatMessage(core::strings::Str6005,
                                  {u"Office", core::strings::ServerField, u"CP932"}),
              u"設定「Office」のサーバに、wwwc.ini の文字コード CP932 で書けない文字があります。");
}

#ifdef _WIN32
// Windows spells names in UTF-16 already: a name reads as it is.
TEST(PathTextTest, NamesReadAsTheyAre) {
    EXPECT_EQ(core::pathText(core::Path(L"C:\\u\\wwwc.ini")), u"C:\\u\\wwwc.ini");
    EXPECT_EQ(core::pathText(core::Path(L"C:\\d\\\u4E8B\U0001F600.ini")),
              u"C:\\d\\\u4E8B\U0001F600.ini");
}
#else
TEST(PathTextTest, NamesReadAsUtf8WithUndecodableBytesShown) {
    EXPECT_EQ(core::pathText(core::Path("/home/u/wwwc.ini")), u"/home/u/wwwc.ini");
    EXPECT_EQ(core::pathText(core::Path("/d/\xE4\xBA\x8B.ini")), u"/d/\u4E8B.ini");
    EXPECT_EQ(core::pathText(core::Path("/d/\xE9t\xC3")), u"/d/\uFFFDt\uFFFD");
    // Overlong and surrogate forms are no characters.
    EXPECT_EQ(core::pathText(core::Path("\xC0\xAF\xED\xA0\x80")),
              u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(core::pathText(core::Path("\xF0\x9F\x98\x80")), u"\U0001F600");
}
#endif

} // namespace
