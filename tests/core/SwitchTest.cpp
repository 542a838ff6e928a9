#include "core/Switch.h"
#include "core/IniView.h"
#include "core/ProfileList.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

core::Bytes fixture(const char* name) {
    std::ifstream in(std::string(TRELVY_FIXTURES) + "/" + name, std::ios::binary);
    return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
}

// trelvy.ini in UTF-8 beside wwwc.ini; the switch finds wwwc.ini at the path as stored and
// finds WWWC gone unless a test says otherwise.
class SwitchTest : public ::testing::Test {
protected:
    SwitchTest() {
        services.findWwwcIni = [this](core::TextView stored) -> std::optional<core::Path> {
            const core::Path path(std::string(stored.begin(), stored.end()));
            if (!std::filesystem::exists(path))
                return std::nullopt;
            return path;
        };
        services.clearWwwc = [this](const core::Path&) {
            ++wwwcAsked;
            return wwwcStep;
        };
        folder.write("trelvy.ini",
                     "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=Office\nPROFILE.1=Home\n"
                     "[PROFILE.0]\nProxy=1\npServer=192.168.1.10\npPort=80\npNoCache=0\n"
                     "pUsePass=1\npUser=me\npPass=\" secret \"\n");
    }

    core::SwitchOutcome switchTo(int index, const core::CodePage& wwwcCodePage) {
        const core::IniView settings(store, folder.path("trelvy.ini"), utf8);
        const std::string path = folder.path("wwwc.ini").string();
        return core::switchProfile(settings, core::Text(path.begin(), path.end()), index,
                                   wwwcCodePage, services);
    }

    TempFolder folder;
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    const core::CodePage cp932 = systemCodePage("CP932");
    core::SwitchServices services;
    core::WwwcStep wwwcStep = core::WwwcStep::Clear;
    int wwwcAsked = 0;
};

using Status = core::SwitchOutcome::Status;

TEST_F(SwitchTest, CopiesTheSevenValuesAndKeepsEveryOtherByteOfWwwcIni) {
    folder.write("wwwc.ini", fixture("wwwc.ini"));
    const core::SwitchOutcome outcome = switchTo(0, utf8);
    EXPECT_EQ(outcome.status, Status::Switched);
    EXPECT_EQ(outcome.path, folder.path("wwwc.ini"));
    EXPECT_EQ(folder.read("wwwc.ini"), fixture("wwwc-switched.ini"));
    EXPECT_EQ(wwwcAsked, 1);
    const core::IniView settings(store, folder.path("trelvy.ini"), utf8);
    EXPECT_EQ(core::profileNames(settings), (std::vector<core::Bytes>{"Office", "Home"}));
}

TEST_F(SwitchTest, AProfileWithoutASectionEmptiesEveryKey) {
    folder.write("wwwc.ini", "[PROXY]\r\nProxy=1\r\nx=y\r\n");
    EXPECT_EQ(switchTo(1, utf8).status, Status::Switched);
    // The key already there emptied in its place, every other one added in the table's order.
    core::Bytes expected = "[PROXY]\r\nProxy=\r\nx=y\r\n";
    for (const core::ProxyKey& key : core::proxyKeys) {
        if (key.key != "Proxy")
            expected += std::string(key.key) + "=\r\n";
    }
    EXPECT_EQ(folder.read("wwwc.ini"), expected);
    EXPECT_NE(expected.find("pPass=\r\n"), std::string::npos);
}

TEST_F(SwitchTest, AFileThatCannotBeWrittenIsFoundBeforeWwwcIsClosed) {
    // wwwc.ini below a plain file: no temporary file can be made beside it.
    folder.write("blocker", "not a folder\n");
    services.findWwwcIni = [this](core::TextView) {
        return std::optional<core::Path>(folder.path("blocker") / "wwwc.ini");
    };
    const core::SwitchOutcome outcome = switchTo(0, utf8);
    // Found before WWWC would be closed for nothing.
    EXPECT_EQ(outcome.status, Status::NotWritable);
    EXPECT_EQ(wwwcAsked, 0);
    EXPECT_EQ(folder.read("blocker"), "not a folder\n");
}

// trelvy.ini in the locale's UTF-8, wwwc.ini in the code page WWWC reads it with.
TEST_F(SwitchTest, ValuesGoToWwwcInItsCodePageOrNotAtAll) {
    folder.write(
        "trelvy.ini",
        "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=\xE4\xBC\x9A\xE7\xA4\xBE\nPROFILE.1=Caf\xC3\xA9\n"
        "[PROFILE.0]\nProxy=1\npServer=proxy\npUser=\xE5\xB1\xB1\xE7\x94\xB0\n"
        "[PROFILE.1]\nProxy=1\npServer=proxy\npUser=taro\npPass=p\xC3\xA4ss\n");
    const core::Bytes original = "[PROXY]\r\nProxy=0\r\n";
    folder.write("wwwc.ini", original);

    const core::SwitchOutcome refused = switchTo(1, cp932);
    EXPECT_EQ(refused.status, Status::UnfitValue);
    EXPECT_EQ(refused.unfitKey, 6) << "the password";
    EXPECT_EQ(refused.profileName, u"Caf\u00E9");
    EXPECT_EQ(folder.read("wwwc.ini"), original);
    EXPECT_EQ(wwwcAsked, 0) << "WWWC is not closed for a switch that cannot be made";

    EXPECT_EQ(switchTo(0, cp932).status, Status::Switched);
    EXPECT_EQ(folder.read("wwwc.ini"),
              "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npPort=\r\npNoCache=\r\npUsePass=\r\n"
              "pUser=\x8E\x52\x93\x63\r\npPass=\r\n");
}

TEST_F(SwitchTest, WhatStopsASwitchBeforeAnythingIsWritten) {
    const core::Bytes original = "[PROXY]\r\nProxy=0\r\n";
    folder.write("wwwc.ini", original);
    const core::IniView settings(store, folder.path("trelvy.ini"), utf8);

    EXPECT_EQ(core::switchProfile(settings, u"", 0, utf8, services).status, Status::NoPath);
    EXPECT_EQ(core::switchProfile(settings, u"/nowhere/wwwc.ini", 0, utf8, services).status,
              Status::FileMissing);
    EXPECT_EQ(switchTo(-1, utf8).status, Status::NoProfile);
    EXPECT_EQ(wwwcAsked, 0);

    wwwcStep = core::WwwcStep::Refused;
    EXPECT_EQ(switchTo(0, utf8).status, Status::WwwcRefused);
    wwwcStep = core::WwwcStep::Stayed;
    EXPECT_EQ(switchTo(0, utf8).status, Status::WwwcStayed);
    EXPECT_EQ(wwwcAsked, 2);
    EXPECT_EQ(folder.read("wwwc.ini"), original);
}

} // namespace
