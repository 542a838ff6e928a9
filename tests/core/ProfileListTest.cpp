#include "core/ProfileList.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileListTest, DamagedOrOutOfRangeCounts) {
    const struct {
        std::u16string_view text;
        int count;
    } cases[] = {{u"2", 2},
                 {u"-1", -1},
                 {u"-5", -1},
                 {u"abc", -1},
                 {u"", -1},
                 {u"1.5", -1},
                 {u" 3 ", 3},
                 {u"99999", 32767},
                 {u"99999999999", 32767},
                 {u"32767", 32767},
                 {u"\u30003\u3000", 3},
                 {u"+4", 4},
                 {u"+-4", -1},
                 {u"4 4", -1},
                 {u"\uFF14", -1},
                 {u"-", -1},
                 {u"99999999999999999999", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(core::profileCountFromText(c.text), c.count)
            << std::string(c.text.begin(), c.text.end());
}

TEST(ProfileListTest, WholeNumbersWithinTheirRange) {
    EXPECT_EQ(core::parseWholeNumber(u"32767", INT16_MIN, INT16_MAX), 32767);
    EXPECT_EQ(core::parseWholeNumber(u"32768", INT16_MIN, INT16_MAX), std::nullopt);
    EXPECT_EQ(core::parseWholeNumber(u"\t-32768 ", INT16_MIN, INT16_MAX), -32768);
    EXPECT_EQ(core::parseWholeNumber(u"0x10", INT32_MIN, INT32_MAX), std::nullopt);
    EXPECT_EQ(core::profileSection(0), "PROFILE.0");
    EXPECT_EQ(core::profileSection(32767), "PROFILE.32767");
}

} // namespace
