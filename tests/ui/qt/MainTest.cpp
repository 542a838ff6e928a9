#include "MainWindowFixture.h"

#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

#include <QDir>

namespace ui::qt {

namespace {

class MainTest : public MainWindowFixture {
protected:
    QString setUp(const QByteArray& names) {
        const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\nProxy=0\n");
        writeIni("[WINPOS]\nLeft=720\nTop=600\n[PROFILE]\n" + names +
                 "WWWC.INI=" + wwwc.toLocal8Bit() + "\n[PROFILE.1]\nProxy=1\npServer=home.proxy\n");
        return wwwc;
    }
};

TEST_F(MainTest, ProfileArgumentSwitchesWithoutShowingAWindow) {
    setUp("PROFILE.COUNT=1\nPROFILE.0=Home2\nPROFILE.1=Home\n");
    const auto result = modMain::Main(QStringLiteral("/s /p home"));
    EXPECT_FALSE(result.runEventLoop);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(modMain::mainForm(), nullptr) << "a command-line switch builds no window";
    // The first item that begins with the name is Home2 (index 0), whose section is empty.
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")),
              "[PROXY]\nProxy=\npServer=\npPort=\npNoCache=\npUsePass=\npUser=\npPass=\n");
    EXPECT_TRUE(ini().startsWith("[WINPOS]\nLeft=720\nTop=600\n"));
}

TEST_F(MainTest, UnknownNameSaysSoAndLeavesWwwcIniAlone) {
    for (const QByteArray& names : {QByteArray("PROFILE.COUNT=1\nPROFILE.0=A\nPROFILE.1=B\n"),
                                    QByteArray("PROFILE.COUNT=-1\n")}) {
        setUp(names);
        messages.expectMessage(ui::qt::vbOK);
        const auto result = modMain::Main(QStringLiteral("/p office"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.runEventLoop);
        EXPECT_EQ(messages.messages().back().text, ui::qt::qtText(core::strings::Str3004));
        EXPECT_EQ(messages.messages().back().style, 16);
        EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), "[PROXY]\nProxy=0\n");
        modMain::releaseMainForm();
    }
}

TEST_F(MainTest, WithoutANameTheWindowIsShown) {
    setUp("PROFILE.COUNT=1\nPROFILE.0=A\nPROFILE.1=B\n");
    for (const char* line : {"", "/p", "/s", "/p "}) {
        const auto result = modMain::Main(QString::fromUtf8(line));
        EXPECT_TRUE(result.runEventLoop) << line;
        ASSERT_NE(modMain::mainForm(), nullptr);
        EXPECT_TRUE(modMain::mainForm()->isVisible()) << line;
        modMain::mainForm()->Unload();
        modMain::releaseMainForm();
    }
}

TEST_F(MainTest, FailedSwitchUnderProfileArgumentEndsWithStatusOne) {
    writeIni("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=A\n");
    messages.expectMessage(ui::qt::vbOK);
    const auto result = modMain::Main(QStringLiteral("/p a"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(messages.messages().back().text, ui::qt::qtText(core::strings::Str3002));
    EXPECT_EQ(modMain::mainForm(), nullptr);
}

// Under /p a trelvy.ini that cannot be read is said to be so, with status 2, and nothing is
// written anywhere.
TEST_F(MainTest, SettingsThatCannotBeReadStopTheSwitchWithStatusTwo) {
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\nProxy=0\n");
    QDir().mkpath(dir.path(iniName())); // cannot be read, even by root
    messages.expectMessage(ui::qt::vbOK);
    const auto result = modMain::Main(QStringLiteral("/s /p office"));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.runEventLoop);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, ui::qt::qtText(core::strings::Str6003) +
                                               ui::qt::qtText(core::strings::CrLf) +
                                               dir.path(iniName()));
    EXPECT_EQ(messages.messages()[0].style, 16);
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), "[PROXY]\nProxy=0\n");
    EXPECT_EQ(QDir(dir.path(QStringLiteral("trelvy")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral(".keep"), QStringLiteral("trelvy.ini")}));
    Q_UNUSED(wwwc);
}

// A value that WWWC's code page cannot hold stops the switch with a message that names the
// profile and the field, and wwwc.ini keeps every byte; under /p the status is 1.
TEST_F(MainTest, ValueThatWwwcsCodePageCannotHoldStopsTheSwitch) {
    struct Restore {
        ~Restore() { platform::posix::setWwwcCodesetForTesting({}); }
    } restore;
    platform::posix::setWwwcCodesetForTesting("CP932");
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\nProxy=0\n");
    writeIni("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Caf\xC3\xA9\nWWWC.INI=" + wwwc.toLocal8Bit() +
             "\n[PROFILE.0]\nProxy=1\npServer=proxy\npUser=taro\npPass=p\xC3\xA4ss\n");
    messages.expectMessage(ui::qt::vbOK);
    const auto result = modMain::Main(QStringLiteral("/p caf"));
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().text,
              QString::fromUtf8("設定「Café」のパスワードに、wwwc.ini の文字コード CP932 で書けない"
                                "文字があります。"));
    EXPECT_EQ(messages.messages().back().style, 16);
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), "[PROXY]\nProxy=0\n");
}

} // namespace

} // namespace ui::qt
