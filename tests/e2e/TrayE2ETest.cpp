// trelvy --tray as a user meets it on a desktop: a real notification area (TrayHost) on the
// test X server, or none.
#include "E2E.h"
#include "TrayHost.h"
#include "XUser.h"

#include "core/Tray.h"

#include <memory>

namespace {

class TrayE2ETest : public E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        REQUIRE_DISPLAY();
        if (!TrayHost::installed())
            GTEST_SKIP() << "needs trayer (scripts/deps.sh)";
        ASSERT_FALSE(TrayHost::selectionOwned()) << "a notification area left over from elsewhere";
        setUpProfiles();
    }

    void startTray(QProcess& process, bool display = true) {
        QProcessEnvironment env = environment(display);
        TrayHost::useRuntimeFolder(env, dir.path(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TRELVY_BINARY), {QStringLiteral("--tray")});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
};

TEST_F(TrayE2ETest, WithoutANotificationAreaItSaysSoInOneLineAndEndsWithStatus2) {
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "a display without a notification area" : "no display at all");
        QProcess trelvy;
        startTray(trelvy, display);
        ASSERT_TRUE(finish(trelvy, 30000)) << "the wait for a notification area is bounded";
        EXPECT_EQ(trelvy.exitCode(), 2);
        EXPECT_EQ(trelvy.readAllStandardError().toStdString(), core::noTrayMessage);
    }
}

TEST_F(TrayE2ETest, TheIconIsTakenInOnceAndItsMenuEndsIt) {
    TrayHost host;
    ASSERT_TRUE(host.start()) << "trayer did not take the tray selection";
    QProcess first;
    startTray(first);
    const TrayHost::Window icon = TrayHost::embeddedWindow(first.processId());
    ASSERT_NE(icon, 0u) << "the icon is in the notification area";

    // A second start leaves the first alone and ends at once.
    QProcess second;
    startTray(second);
    ASSERT_TRUE(finish(second, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // 終了(X) is the menu's last item.
    ASSERT_TRUE(TrayHost::rightClick(icon));
    const XUser user(first.processId());
    ASSERT_NE(user.waitForOtherWindow({icon}), 0u) << "the menu opened";
    ASSERT_TRUE(user.keysToGrab({QStringLiteral("Up"), QStringLiteral("Return")}));
    ASSERT_TRUE(finish(first, 15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // Once it has ended, the next start is the one icon again.
    QProcess again;
    startTray(again);
    EXPECT_NE(TrayHost::embeddedWindow(again.processId()), 0u);
    again.terminate();
    finish(again, 10000);
}

} // namespace
