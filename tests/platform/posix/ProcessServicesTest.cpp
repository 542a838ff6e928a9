#include "platform/posix/ProcessServices.h"
#include "platform/posix/IconvCodePages.h"

#include <gtest/gtest.h>

namespace {

class ProcessServicesTest : public ::testing::Test {
protected:
    void TearDown() override {
        posix::setOwnCodesetForTesting({});
        posix::setWwwcCodesetForTesting({});
    }
};

// The windows of one process share one store, and code pages opened once.
TEST_F(ProcessServicesTest, OneStoreAndEachCodePageOpenedOnce) {
    EXPECT_EQ(&posix::processIniStore(), &posix::processIniStore());
    EXPECT_EQ(&posix::codePageOf("CP932"), &posix::codePageOf("CP932"));
    EXPECT_EQ(posix::codePageOf("CP932").encode(u"日本"), core::Bytes("\x93\xFA\x96\x7B"));
}

// A test fixes a code page by any of its names; an empty name goes back to the environment's
// (ctest runs every test under LC_ALL=C.UTF-8).
TEST_F(ProcessServicesTest, ACodesetFixedForATestHoldsUntilCleared) {
    EXPECT_EQ(posix::ownCodeset(), "UTF-8");
    posix::setOwnCodesetForTesting("ANSI_X3.4-1968");
    EXPECT_EQ(posix::ownCodeset(), "UTF-8") << "plain ASCII counts as UTF-8";
    posix::setOwnCodesetForTesting("EUC-JP");
    EXPECT_EQ(posix::ownCodePage().encode(u"日本"), core::Bytes("\xC6\xFC\xCB\xDC"));
    posix::setWwwcCodesetForTesting("CP932");
    EXPECT_EQ(posix::wwwcCodesetInUse(), "CP932");
    EXPECT_EQ(posix::wwwcCodePage().encode(u"日本"), core::Bytes("\x93\xFA\x96\x7B"));
    posix::setOwnCodesetForTesting({});
    posix::setWwwcCodesetForTesting({});
    EXPECT_EQ(posix::ownCodeset(), "UTF-8");
    EXPECT_EQ(posix::wwwcCodesetInUse(), posix::wwwcCodeset());
}

} // namespace
