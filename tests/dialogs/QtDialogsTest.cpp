// The real dialogs, driven as a user would: each test waits for the modal dialog, types or
// clicks in it, and checks what comes back through clsDialog.
#include "dialogs/clsDialog.h"
#include "platform/DialogBackend.h"
#include "platform/DialogOwner.h"
#include "platform/DialogQt.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Waits for the next modal dialog and hands it to the test's actions. A dialog that is still
// open after the actions, or that never appears, fails the test and is closed, so a test cannot
// hang. The timers die with the driver.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { poll(); });
        m_poll.start(20);
    }

    bool ran() const { return m_ran; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_ran && modal && modal->isVisible()) {
            m_ran = true;
            m_dialog = modal;
            m_action(modal);
            m_deadline = QDeadlineTimer(10000);
            return;
        }
        if (m_deadline.hasExpired()) {
            m_poll.stop();
            ADD_FAILURE() << (m_ran ? "the dialog stayed open" : "no dialog appeared");
            if (QWidget* open = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(open))
                    dialog->reject();
            }
        }
    }

    std::function<void(QWidget*)> m_action;
    QObject m_context;
    QTimer m_poll;
    QPointer<QWidget> m_dialog;
    QDeadlineTimer m_deadline{10000};
    bool m_ran = false;
};

template <typename T> T* child(QWidget* parent, const char* name = nullptr) {
    T* found = name ? parent->findChild<T*>(QString::fromLatin1(name)) : parent->findChild<T*>();
    EXPECT_NE(found, nullptr) << "no child " << (name ? name : "of the wanted type");
    return found;
}

} // namespace

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setDialogBackend(nullptr); }
};

TEST_F(QtDialogsTest, OpenFileDialogReturnsTheTypedFile) {
    TempDir dir;
    const QString wanted = dir.write("wwwc.ini", "[PROXY]\n");
    dir.write("other.txt", "x");
    QWidget owner;
    owner.show();

    clsDialog dlg;
    dlg.hWnd(platform::windowHandle(&owner));
    dlg.Filter("wwwc.ini|wwwc.ini|");
    dlg.FileName("wwwc.ini");
    dlg.Title("wwwc.ini の選択");
    dlg.CurrentDir(dir.root());

    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &owner);
        EXPECT_EQ(dialog->windowTitle(), "wwwc.ini の選択");
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.root()).canonicalPath());
        EXPECT_EQ(dialog->nameFilters(), QStringList{"wwwc.ini (wwwc.ini)"});
        auto* edit = child<QLineEdit>(dialog, "fileNameEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "wwwc.ini") << "the padding blanks are not shown";
        QTest::keyClick(edit, Qt::Key_Return);
    });
    dlg.ShowOpen();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(QFileInfo(dlg.FileName()).canonicalFilePath(), QFileInfo(wanted).canonicalFilePath());

    // Escape is a cancel.
    ModalDriver cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    dlg.ShowOpen();
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(dlg.FileName(), QString());
}

TEST(QtDialogsFilterTest, NameFiltersFromPairs) {
    const QChar n(0);
    struct Case {
        QString pairs;
        QStringList filters;
    };
    const Case cases[] = {
        {QStringLiteral("全てのファイル (*.*)") + n + "*.*" + n + n,
         {QStringLiteral("全てのファイル (*.*) (*)")}},
        {"Text" + QString(n) + "*.txt; *.log" + n + "INI" + n + "*.ini" + n + n,
         {"Text (*.txt *.log)", "INI (*.ini)"}},
        {"Lone" + QString(n) + n, {}},
        {QString(n) + n, {}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::nameFiltersFromPairs(c.pairs), c.filters);
}
