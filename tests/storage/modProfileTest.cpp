#include "storage/modProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class modProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        modGlobal::reset();
        modGlobal::OwnIni = std::make_unique<clsIniFiles>();
        modGlobal::OwnIni->IniFileName(dir.path(QStringLiteral("trelvy.ini")));
    }
    void TearDown() override { modGlobal::reset(); }

    void writeIni(const QByteArray& text) { dir.write(QStringLiteral("trelvy.ini"), text); }
    QByteArray ini() const { return dir.read(QStringLiteral("trelvy.ini")); }
    static QString nameOf(qint32 i) { return QStringLiteral("名前%1").arg(i); }

    TempDir dir;
};

TEST_F(modProfileTest, MissingEmptyAndDamagedValuesLoadAsDefaults) {
    writeIni("[PROFILE.1]\nProxy=\npServer=\npPort=\npNoCache=\npUsePass=\n"
             "[PROFILE.2]\nProxy=abc\npServer= proxy \npPort=99999999999\npNoCache=70000\n"
             "pUsePass=1.5\npUser=u\npPass=\" p \"\n"
             "[PROFILE.3]\nProxy=1\npPort=-1\npNoCache=-1\npUsePass=0\n");
    modGlobal::ProfileMax = 3;
    modProfile::LoadProfiles();
    ASSERT_EQ(modGlobal::Profiles.size(), 4);
    const ProfileRecord empty{};
    EXPECT_EQ(modGlobal::Profiles[0], empty) << "no section at all";
    EXPECT_EQ(modGlobal::Profiles[1], empty) << "keys with empty values";
    EXPECT_EQ(modGlobal::Profiles[2], (ProfileRecord{0, QStringLiteral("proxy"), 0, 0, 0,
                                                     QStringLiteral("u"), QStringLiteral(" p ")}));
    EXPECT_EQ(modGlobal::Profiles[3], (ProfileRecord{1, {}, -1, -1, 0, {}, {}}));
}

TEST_F(modProfileTest, LoadWithNoProfilesKeepsTheTable) {
    modGlobal::Profiles = {ProfileRecord{1, QStringLiteral("kept"), 1, 1, 1, {}, {}}};
    modGlobal::ProfileMax = -1;
    modProfile::LoadProfiles();
    EXPECT_EQ(modGlobal::Profiles.size(), 1);
}

TEST_F(modProfileTest, SaveWritesCountFirstAndEachNameBeforeItsKeys) {
    modGlobal::ProfileMax = 1;
    modGlobal::Profiles = {ProfileRecord{1, QStringLiteral("proxy.example"), 8080, 0, 1,
                                         QStringLiteral("taro"), QStringLiteral("secret")},
                           ProfileRecord{}};
    EXPECT_TRUE(modProfile::SaveProfiles(nameOf));
    EXPECT_EQ(ini(), QString("[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=名前0\nPROFILE.1=名前1\n"
                             "[PROFILE.0]\nProxy=1\npServer=proxy.example\npPort=8080\n"
                             "pNoCache=0\npUsePass=1\npUser=taro\npPass=secret\n"
                             "[PROFILE.1]\nProxy=0\npServer=\npPort=0\npNoCache=0\npUsePass=0\n"
                             "pUser=\npPass=\n")
                         .toUtf8());

    modGlobal::ProfileMax = -1;
    modGlobal::Profiles.clear();
    writeIni({});
    EXPECT_TRUE(modProfile::SaveProfiles(nameOf));
    EXPECT_EQ(ini(), "[PROFILE]\nPROFILE.COUNT=-1\n");
}

TEST_F(modProfileTest, SaveRemovesWhatLiesAboveTheNewHighestIndexOnlyWhenAsked) {
    modGlobal::ProfileMax = 11;
    modGlobal::Profiles.resize(12);
    ASSERT_TRUE(modProfile::SaveProfiles(nameOf));
    EXPECT_TRUE(ini().contains("\nPROFILE.10=名前10\n"));
    EXPECT_TRUE(ini().contains("\n[PROFILE.10]\nProxy=0\n"));

    modGlobal::ProfileMax = 9;
    modGlobal::Profiles.resize(10);
    ASSERT_TRUE(modProfile::SaveProfiles(nameOf));
    EXPECT_TRUE(ini().contains("[PROFILE.11]")) << "no removal without a stale range";

    ASSERT_TRUE(modProfile::SaveProfiles(nameOf, 11));
    for (const char* gone : {"PROFILE.10", "PROFILE.11"})
        EXPECT_FALSE(ini().contains(gone)) << gone;
    EXPECT_TRUE(ini().contains("PROFILE.COUNT=9\n"));
    EXPECT_TRUE(ini().contains("[PROFILE.9]"));
}

TEST_F(modProfileTest, TheLargestTableSavesAndLoadsBack) {
    modGlobal::ProfileMax = modProfile::MaxProfileIndex;
    modGlobal::Profiles.resize(modProfile::MaxProfileIndex + 1);
    for (int i = 0; i < modGlobal::Profiles.size(); ++i)
        modGlobal::Profiles[i] = {qint16(i % 2), QStringLiteral("p%1").arg(i), i, 0, 1, {}, {}};
    const auto saved = modGlobal::Profiles;
    ASSERT_TRUE(modProfile::SaveProfiles(nameOf));
    modGlobal::Profiles.clear();
    modProfile::LoadProfiles();
    EXPECT_EQ(modGlobal::Profiles, saved);
}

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
