// The driver's own promise: a window waited for until it has gone comes back once the program
// has run what follows it, however long that takes.
#include "E2E.h"
#include "XUser.h"

#include <QFile>
#include <QScopeGuard>

namespace {

class XUserE2ETest : public E2E {};

TEST_F(XUserE2ETest, AStepAfterADialogWaitsUntilTheProgramHasGoneOn) {
    REQUIRE_DISPLAY();
    const QString done = dir.path(QStringLiteral("done"));
    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(TRELVY_SLOWDIALOG), {done});
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
    });
    XUser user(program.processId());
    const XUser::Window box = user.waitForWindow(QStringLiteral("box"));
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(user.keys(box, {QStringLiteral("Return")}));
    ASSERT_TRUE(user.waitUntilGone(box));
    EXPECT_TRUE(QFile::exists(done)) << "came back before the program had gone on";
}

} // namespace
