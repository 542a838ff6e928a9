#include "core/ProfileStore.h"
#include "core/ProfileList.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using core::Bytes;
using core::Profile;
using core::ProxyValues;

class ProfileStoreTest : public ::testing::Test {
protected:
    core::ProfileStore load() {
        store.clearCache();
        return core::ProfileStore::load(core::IniView(store, path, utf8));
    }
    bool save(const core::ProfileStore& profiles, int staleMax = -1) {
        return profiles.save(store, path, staleMax);
    }
    Bytes ini() const { return folder.read("trelvy.ini"); }

    TempFolder folder;
    const core::Path path = folder.path("trelvy.ini");
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    const ProxyValues defaults{"0", "", "0", "0", "0", "", ""};
};

TEST_F(ProfileStoreTest, MissingEmptyAndDamagedValuesLoadAsDefaults) {
    folder.write("trelvy.ini",
                 "[PROFILE]\nPROFILE.COUNT=3\nPROFILE.0=a\nPROFILE.2=c\n"
                 "[PROFILE.1]\nProxy=\npServer=\npPort=\npNoCache=\npUsePass=\n"
                 "[PROFILE.2]\nProxy=abc\npServer= proxy \npPort=99999999999\npNoCache=70000\n"
                 "pUsePass=1.5\npUser=u\npPass=\" p \"\n"
                 "[PROFILE.3]\nProxy=1\npPort=-1\npNoCache=-1\npUsePass=0\n");
    const core::ProfileStore profiles = load();
    ASSERT_EQ(profiles.size(), 4u);
    EXPECT_EQ(profiles.at(0), (Profile{"a", defaults})) << "no section at all";
    EXPECT_EQ(profiles.at(1), (Profile{"", defaults})) << "keys with empty values, no name";
    EXPECT_EQ(profiles.at(2), (Profile{"c", {"0", "proxy", "0", "0", "0", "u", " p "}}));
    EXPECT_EQ(profiles.at(3), (Profile{"", {"1", "", "-1", "-1", "0", "", ""}}));
}

TEST_F(ProfileStoreTest, SaveWritesCountFirstAndEachNameBeforeItsKeys) {
    core::ProfileStore profiles = load();
    ASSERT_TRUE(profiles.add("名前0"));
    ASSERT_TRUE(profiles.add("名前1"));
    profiles.at(0).values = {"1", "proxy.example", "8080", "0", "1", "taro", "secret"};
    ASSERT_TRUE(save(profiles));
    EXPECT_EQ(ini(),
              newFileBytes("[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=名前0\nPROFILE.1=名前1\n"
                           "[PROFILE.0]\nProxy=1\npServer=proxy.example\npPort=8080\n"
                           "pNoCache=0\npUsePass=1\npUser=taro\npPass=secret\n"
                           "[PROFILE.1]\nProxy=0\npServer=\npPort=0\npNoCache=0\npUsePass=0\n"
                           "pUser=\npPass=\n"));
    EXPECT_EQ(load().profiles(), profiles.profiles()) << "what is saved loads back";

    folder.write("trelvy.ini", "");
    ASSERT_TRUE(save(core::ProfileStore()));
    EXPECT_EQ(ini(), newFileBytes("[PROFILE]\nPROFILE.COUNT=-1\n"));
}

TEST_F(ProfileStoreTest, ListOperationsAreOperationsOnData) {
    core::ProfileStore profiles;
    for (const char* name : {"Office", "Home", "Lab"})
        ASSERT_TRUE(profiles.add(name));
    profiles.at(1).values.server = "home.example";
    profiles.rename(1, "Home 2");
    profiles.remove(0);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles.at(0).name, "Home 2");
    EXPECT_EQ(profiles.at(0).values.server, "home.example") << "values go with their profile";
    EXPECT_EQ(profiles.at(1), (Profile{"Lab", defaults}));
    profiles.remove(5); // nothing there
    EXPECT_EQ(profiles.size(), 2u);
}

TEST_F(ProfileStoreTest, SaveRemovesWhatLiesAboveTheNewHighestIndexOnlyWhenAsked) {
    core::ProfileStore profiles;
    for (int i = 0; i < 12; ++i)
        profiles.add("名前" + std::to_string(i));
    ASSERT_TRUE(save(profiles));
    EXPECT_NE(ini().find(newFileBytes("\nPROFILE.10=名前10\n")), Bytes::npos);
    EXPECT_NE(ini().find(newFileBytes("\n[PROFILE.10]\nProxy=0\n")), Bytes::npos);

    profiles.remove(11);
    profiles.remove(10);
    ASSERT_TRUE(save(profiles));
    EXPECT_NE(ini().find("[PROFILE.11]"), Bytes::npos) << "no removal without a stale range";

    ASSERT_TRUE(save(profiles, 11));
    for (const char* gone : {"PROFILE.10", "PROFILE.11"})
        EXPECT_EQ(ini().find(gone), Bytes::npos) << gone;
    EXPECT_NE(ini().find(newFileBytes("PROFILE.COUNT=9\n")), Bytes::npos);
    EXPECT_NE(ini().find("[PROFILE.9]"), Bytes::npos);
}

TEST_F(ProfileStoreTest, TheLargestListSavesAndLoadsBackAndIsFull) {
    core::ProfileStore profiles;
    for (int i = 0; i <= core::maxProfileIndex; ++i) {
        ASSERT_TRUE(profiles.add("p" + std::to_string(i)));
        profiles.at(std::size_t(i)).values.useProxy = std::to_string(i % 2);
        profiles.at(std::size_t(i)).values.port = std::to_string(i);
    }
    EXPECT_FALSE(profiles.add("one too many"));
    ASSERT_TRUE(save(profiles));
    EXPECT_EQ(load().profiles(), profiles.profiles());
}

TEST_F(ProfileStoreTest, AFailedSaveLeavesTheFileAsItWasAndSaysWhy) {
    folder.write("blocker", "not a folder\n");
    core::ProfileStore profiles;
    profiles.add("Office");
    std::error_code error;
    EXPECT_FALSE(profiles.save(store, folder.path("blocker") / "trelvy.ini", -1, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(folder.read("blocker"), "not a folder\n");
}

} // namespace
