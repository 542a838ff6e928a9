#include "storage/modProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileCountTest, DamagedOrOutOfRangeCounts) {
    const struct {
        const char* text;
        qint32 count;
    } cases[] = {{"2", 2},        {"-1", -1},       {"-5", -1},
                 {"abc", -1},     {"", -1},         {"1.5", -1},
                 {" 3 ", 3},      {"99999", 32767}, {"99999999999", 32767},
                 {"32767", 32767}};
    for (const auto& c : cases)
        EXPECT_EQ(modProfile::profileCountFromText(QString::fromUtf8(c.text)), c.count) << c.text;
}

} // namespace
