#include "ui/qt/QtMessageBox.h"
#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ui::qt {

namespace {

// Runs `user` against the modal box once it is up, as a person would act on it.
void whenModalShows(std::function<void(QWidget*)> user) {
    QTimer::singleShot(0, [user] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            ADD_FAILURE() << "no modal box was shown";
            return;
        }
        user(box);
    });
}

QPushButton* buttonLabelled(QWidget* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct BoxCase {
    int style;
    QMessageBox::Icon icon;
    std::vector<const char*> buttons; // in order
    const char* defaultButton;
    const char* click; // nullptr: press Enter, "Escape": press Escape
    int answer;
};

// Every style the program uses, answered by a click, by Enter (the default button) or Escape.
TEST(QtMessageBoxTest, EachStyleShowsItsIconButtonsAndDefaultAndAnswers) {
    const BoxCase cases[] = {
        {16, QMessageBox::Critical, {"OK"}, "OK", "OK", ui::qt::vbOK},
        {16, QMessageBox::Critical, {"OK"}, "OK", "Escape", ui::qt::vbOK},
        {52, QMessageBox::Warning, {"はい", "いいえ"}, "はい", nullptr, ui::qt::vbYes},
        {52, QMessageBox::Warning, {"はい", "いいえ"}, "はい", "いいえ", ui::qt::vbNo},
        {292, QMessageBox::Question, {"はい", "いいえ"}, "いいえ", nullptr, ui::qt::vbNo},
        {292, QMessageBox::Question, {"はい", "いいえ"}, "いいえ", "はい", ui::qt::vbYes},
        {20, QMessageBox::Critical, {"はい", "いいえ"}, "はい", "はい", ui::qt::vbYes},
        {68, QMessageBox::Information, {"はい", "いいえ"}, "はい", "Escape", ui::qt::vbNo},
        {48, QMessageBox::Warning, {"OK"}, "OK", nullptr, ui::qt::vbOK},
    };
    ui::qt::QtMessageService service;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << c.style << " click " << (c.click ? c.click : "Enter"));
        whenModalShows([&c](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), ui::qt::qtText(core::strings::Str4005));
            EXPECT_EQ(box->text(), QStringLiteral("一行目\r\n二行目"));
            EXPECT_EQ(box->icon(), c.icon);
            const auto buttons = box->buttons();
            EXPECT_EQ(buttons.size(), static_cast<qsizetype>(c.buttons.size()));
            for (const char* label : c.buttons)
                EXPECT_NE(buttonLabelled(box, QString::fromUtf8(label)), nullptr) << label;
            EXPECT_EQ(box->defaultButton(),
                      buttonLabelled(box, QString::fromUtf8(c.defaultButton)));
            if (!c.click)
                QTest::keyClick(box, Qt::Key_Return);
            else if (QString::fromUtf8(c.click) == QStringLiteral("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(buttonLabelled(box, QString::fromUtf8(c.click)), Qt::LeftButton);
        });
        EXPECT_EQ(service.messageBox(QStringLiteral("一行目\r\n二行目"), c.style), c.answer);
    }
}

TEST(QtMessageBoxTest, InputBoxReturnsTypedTextOnOkAndNothingOnCancel) {
    ui::qt::QtMessageService service;
    for (const bool ok : {true, false}) {
        whenModalShows([ok](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), ui::qt::qtText(core::strings::Str4003));
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QStringLiteral("Office"));
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Home"));
            QPushButton* button =
                buttonLabelled(box, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(service.inputBox(ui::qt::qtText(core::strings::Str4001),
                                   ui::qt::qtText(core::strings::Str4003),
                                   QStringLiteral("Office")),
                  ok ? QStringLiteral("Home") : QString());
    }
}

// A name copied from elsewhere usually brings its line break along: the box takes the line
// without it, instead of a name that the settings window would refuse after OK.
TEST(QtMessageBoxTest, InputBoxTakesAPastedLineWithoutItsLineBreak) {
    ui::qt::QtMessageService service;
    for (const QString& pasted :
         {QStringLiteral("Home\n"), QStringLiteral("Home\r\n"), QStringLiteral("Ho\r\nme")}) {
        QApplication::clipboard()->setText(pasted);
        whenModalShows([](QWidget* box) {
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), QStringLiteral("Home"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_EQ(service.inputBox(ui::qt::qtText(core::strings::Str4002),
                                   ui::qt::qtText(core::strings::Str4004),
                                   QStringLiteral("Office")),
                  QStringLiteral("Home"))
            << pasted.toStdString();
    }
}

// A name goes into trelvy.ini in its code page, whole: what it cannot hold is refused as it is
// pasted, and the box keeps what it had, instead of losing the name to a message after OK.
TEST(QtMessageBoxTest, InputBoxRefusesANameThatTrelvyIniCannotHold) {
    const struct {
        const char* codeset;
        QString pasted;
        QString kept;
    } cases[] = {
        {"CP932", QString::fromUtf8("office\u00e4\u20ac"), QStringLiteral("Office")},
        {"UTF-8", QString::fromUtf8("\u9577").repeated(2000), QStringLiteral("Office")},
        {"UTF-8", QString::fromUtf8("office\u00e4\u20ac"), QString::fromUtf8("office\u00e4\u20ac")},
    };
    ui::qt::QtMessageService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        platform::posix::setOwnCodesetForTesting(c.codeset);
        QApplication::clipboard()->setText(c.pasted);
        whenModalShows([&c](QWidget* box) {
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), c.kept);
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_EQ(service.inputBox(ui::qt::qtText(core::strings::Str4002),
                                   ui::qt::qtText(core::strings::Str4004),
                                   QStringLiteral("Office")),
                  c.kept);
    }
    platform::posix::setOwnCodesetForTesting({});
}

// What the user reads, as a screen reader gets it: markup in the label would be rendered.
QString shownText(QLabel* label) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    return face ? face->text(QAccessible::Name) : QString();
}

// A profile name or a path is shown exactly as given, markup and entities included.
TEST(QtMessageBoxTest, BoxesShowTheirTextAsPlainText) {
    const QString name = QStringLiteral("<b>Office</b> &amp; co");
    ui::qt::QtMessageService service;
    whenModalShows([&name](QWidget* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownText(label), name);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    service.messageBox(name, ui::qt::vbQuestion | ui::qt::vbYesNo);

    whenModalShows([&name](QWidget* box) {
        const auto labels = box->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        QLabel* prompt = labels.first();
        EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownText(prompt), name);
        auto* field = box->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), name);
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(service.inputBox(name, ui::qt::qtText(core::strings::Str4003), name), name);
}

TEST(HeadlessMessageBoxTest, AnswersWithTheDefaultButton) {
    ui::qt::HeadlessMessageService service;
    EXPECT_EQ(service.messageBox(QStringLiteral("x"), 16), ui::qt::vbOK);
    EXPECT_EQ(service.messageBox(QStringLiteral("x"), 52), ui::qt::vbYes);
    EXPECT_EQ(service.messageBox(QStringLiteral("x"), 292), ui::qt::vbNo);
    EXPECT_EQ(service.inputBox(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")),
              QString());
}

} // namespace

} // namespace ui::qt
