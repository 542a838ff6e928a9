#include "platform/posix/ProcessServices.h"
#include "platform/posix/IconvCodePages.h"

#include <gtest/gtest.h>

namespace {

class ProcessServicesTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::posix::setOwnCodesetForTesting({});
        platform::posix::setWwwcCodesetForTesting({});
    }
};

// The windows of one process share one store, and code pages opened once.
TEST_F(ProcessServicesTest, OneStoreAndEachCodePageOpenedOnce) {
    EXPECT_EQ(&platform::posix::processIniStore(), &platform::posix::processIniStore());
    EXPECT_EQ(&platform::posix::codePageOf("CP932"), &platform::posix::codePageOf("CP932"));
    EXPECT_EQ(platform::posix::codePageOf("CP932").encode(u"日本"),
              core::Bytes("\x93\xFA\x96\x7B"));
}

// A test fixes a code page by any of its names; an empty name goes back to the environment's
// (ctest runs every test under LC_ALL=C.UTF-8).
TEST_F(ProcessServicesTest, ACodesetFixedForATestHoldsUntilCleared) {
    EXPECT_EQ(platform::posix::ownCodeset(), "UTF-8");
    platform::posix::setOwnCodesetForTesting("ANSI_X3.4-1968");
    EXPECT_EQ(platform::posix::ownCodeset(), "UTF-8") << "plain ASCII counts as UTF-8";
    platform::posix::setOwnCodesetForTesting("EUC-JP");
    EXPECT_EQ(platform::posix::ownCodePage().encode(u"日本"), core::Bytes("\xC6\xFC\xCB\xDC"));
    platform::posix::setWwwcCodesetForTesting("CP932");
    EXPECT_EQ(platform::posix::wwwcCodesetInUse(), "CP932");
    EXPECT_EQ(platform::posix::wwwcCodePage().encode(u"日本"), core::Bytes("\x93\xFA\x96\x7B"));
    platform::posix::setOwnCodesetForTesting({});
    platform::posix::setWwwcCodesetForTesting({});
    EXPECT_EQ(platform::posix::ownCodeset(), "UTF-8");
    EXPECT_EQ(platform::posix::wwwcCodesetInUse(), platform::posix::wwwcCodeset());
}

} // namespace
