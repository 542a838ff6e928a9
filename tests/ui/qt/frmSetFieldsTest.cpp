// The settings window's fields: what it shows when opened, the enabling rule, the working copy
// and the port and password boxes.
#include "SettingsFixture.h"
#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

#include "ui/qt/QtTwips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QWheelEvent>

namespace ui::qt {

namespace {

enum class Situation { NoProfiles, ProxyClear, ProxyOnly, ProxyAndPass };

const char* nameOf(Situation s) {
    switch (s) {
    case Situation::NoProfiles:
        return "no profiles";
    case Situation::ProxyClear:
        return "proxy clear";
    case Situation::ProxyOnly:
        return "proxy set, authentication clear";
    case Situation::ProxyAndPass:
        return "proxy and authentication set";
    }
    return "";
}

// One row of the table of states: which controls can be used, and the text boxes' backgrounds.
void expectSituation(const frmSet& form, Situation s) {
    SCOPED_TRACE(nameOf(s));
    const bool profiles = s != Situation::NoProfiles;
    const bool proxy = s == Situation::ProxyOnly || s == Situation::ProxyAndPass;
    const bool pass = s == Situation::ProxyAndPass;
    for (QWidget* w : {static_cast<QWidget*>(form.txtWWWC), static_cast<QWidget*>(form.cmdRef),
                       static_cast<QWidget*>(form.cmdMenu), static_cast<QWidget*>(form.cmdOK),
                       static_cast<QWidget*>(form.cmdCancel)})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(form.mnuProfileItem[3]->isEnabled());
    EXPECT_EQ(form.cboSetName->isEnabled(), profiles);
    EXPECT_EQ(form.chkUseProxy->isEnabled(), profiles);
    EXPECT_EQ(form.mnuProfileItem[0]->isEnabled(), profiles);
    EXPECT_EQ(form.mnuProfileItem[1]->isEnabled(), profiles);
    const std::vector<QWidget*> proxyGroup = {form.lbl_1[1], form.lbl_1[2],    form.txtServer,
                                              form.txtPort,  form.chkUseChach, form.chkUsePass};
    const std::vector<QWidget*> passGroup = {form.lbl_1[3], form.lbl_1[4], form.txtUser,
                                             form.txtPass};
    for (QWidget* w : proxyGroup)
        EXPECT_EQ(w->isEnabled(), proxy) << w->metaObject()->className();
    for (QWidget* w : passGroup)
        EXPECT_EQ(w->isEnabled(), pass) << w->metaObject()->className();
    for (QLineEdit* box : {form.txtServer, form.txtPort, form.txtUser, form.txtPass}) {
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Base),
                  ui::qt::systemColor(box->isEnabled() ? 5 : 15));
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base),
                  ui::qt::systemColor(box->isEnabled() ? 5 : 15));
    }
}

Situation situationOf(const ProfileRecord& r) {
    if (!r.UseProxy)
        return Situation::ProxyClear;
    return r.UsePass ? Situation::ProxyAndPass : Situation::ProxyOnly;
}

void expectShows(const frmSet& form, const ProfileRecord& r) {
    EXPECT_EQ(form.chkUseProxy->isChecked(), r.UseProxy != 0);
    EXPECT_EQ(form.txtServer->text(), r.Server);
    EXPECT_EQ(form.txtPort->text(), QString::number(r.Port));
    EXPECT_EQ(form.chkUseChach->isChecked(), r.NoCache != 0);
    EXPECT_EQ(form.chkUsePass->isChecked(), r.UsePass != 0);
    EXPECT_EQ(form.txtUser->text(), r.User);
    EXPECT_EQ(form.txtPass->text(), r.Pass);
}

} // namespace

TEST_F(SettingsTest, OpensWithoutProfilesWithOnlyThePathAndAddUsable) {
    settings.wwwcIniPath = QStringLiteral("/home/user/.wwwc/wwwc.ini");
    auto form = openWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marovin For WWWC - 設定"));
    EXPECT_EQ(form->cboSetName->count(), 0);
    EXPECT_TRUE(form->editProfiles().isEmpty());
    expectSituation(*form, Situation::NoProfiles);
    EXPECT_EQ(form->txtWWWC->text(), settings.wwwcIniPath);
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->chkUseProxy->isChecked());
    EXPECT_FALSE(form->cmdCange->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->txtWWWC);
}

TEST_F(SettingsTest, OpensOnTheMainWindowsSelectionWithApplyDisabled) {
    givenProfiles(threeProfiles(), 2);
    auto form = openWindow();
    ASSERT_EQ(form->cboSetName->count(), 3);
    EXPECT_EQ(form->cboSetName->itemText(2), profileC().name);
    EXPECT_EQ(form->cboSetName->currentIndex(), 2);
    expectShows(*form, profileC().record);
    expectSituation(*form, Situation::ProxyOnly);
    EXPECT_EQ(form->editProfiles(),
              (QVector<ProfileRecord>{profileA().record, profileB().record, profileC().record}));
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

// Every pair of profiles in every enabling state: the state follows the profile shown, also
// when the authentication box is set under a cleared proxy box.
TEST_F(SettingsTest, StateTableFollowsEachProfileShown) {
    std::vector<NamedProfile> profiles;
    for (qint16 proxy : {0, 1})
        for (qint16 pass : {0, 1})
            profiles.push_back({QStringLiteral("P%1%2").arg(proxy).arg(pass),
                                {proxy, QStringLiteral("s"), 3128, 0, pass, {}, {}}});
    givenProfiles(profiles);
    auto form = openWindow();
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            SCOPED_TRACE(QStringLiteral("from %1 to %2").arg(from).arg(to).toStdString());
            form->cboSetName->setCurrentIndex(from);
            form->cboSetName->setCurrentIndex(to);
            expectShows(*form, profiles[to].record);
            expectSituation(*form, situationOf(profiles[to].record));
        }
    }
    EXPECT_FALSE(form->cmdCange->isEnabled()) << "choosing a profile is not an edit";
}

TEST_F(SettingsTest, CheckBoxesClickedByTheUserWalkThroughTheStateTable) {
    givenProfiles({{QStringLiteral("plain"), {}}});
    auto form = openWindow();
    expectSituation(*form, Situation::ProxyClear);
    const struct {
        QCheckBox* box;
        Situation after;
    } steps[] = {
        {form->chkUseProxy, Situation::ProxyOnly},  {form->chkUsePass, Situation::ProxyAndPass},
        {form->chkUseProxy, Situation::ProxyClear}, {form->chkUseProxy, Situation::ProxyAndPass},
        {form->chkUsePass, Situation::ProxyOnly},   {form->chkUseChach, Situation::ProxyOnly},
    };
    for (const auto& step : steps) {
        click(step.box);
        expectSituation(*form, step.after);
        EXPECT_TRUE(form->cmdCange->isEnabled());
    }
    // Clearing the proxy box kept the other boxes' values.
    EXPECT_FALSE(form->chkUsePass->isChecked());
    EXPECT_TRUE(form->chkUseChach->isChecked());
}

TEST_F(SettingsTest, PortIsShownAsPlainDecimalText) {
    const qint32 ports[] = {80, 0, -1, 2147483647, -2147483647 - 1};
    std::vector<NamedProfile> profiles;
    for (qint32 port : ports)
        profiles.push_back({QString::number(port), {1, {}, port, 0, 0, {}, {}}});
    givenProfiles(profiles);
    auto form = openWindow();
    for (int i = 0; i < static_cast<int>(profiles.size()); ++i) {
        form->cboSetName->setCurrentIndex(i);
        EXPECT_EQ(form->txtPort->text(), QString::number(ports[i]));
    }
    // A stored value beyond what the box takes is kept as long as nobody edits it.
    form->cboSetName->setFocus();
    for (int i = 0; i < static_cast<int>(profiles.size()); ++i)
        EXPECT_EQ(form->editProfiles()[i].Port, ports[i]);
}

// The ways a user picks another entry of the list; each way is used forwards and back.
enum class Way { Keyboard, Wheel, Mouse };

class ChoosingProfilesTest : public SettingsTest, public ::testing::WithParamInterface<Way> {
protected:
    void choose(frmSet& form, int index) {
        QComboBox* list = form.cboSetName;
        switch (GetParam()) {
        case Way::Keyboard:
            list->setFocus();
            QTest::keyClick(list, index > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            break;
        case Way::Wheel: {
            // Without taking the focus: the list's focus handler must not be what stores the
            // edits.
            const QPoint at = list->rect().center();
            QWheelEvent wheel(at, list->mapToGlobal(at), {},
                              QPoint(0, index > list->currentIndex() ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &wheel);
            break;
        }
        case Way::Mouse: {
            QTest::mouseClick(list, Qt::LeftButton);
            QAbstractItemView* view = list->view();
            ASSERT_TRUE(view->isVisible()) << "the list did not open";
            // The list ignores a release that comes too soon after it opened, as from the
            // press that opened it; the item under the mouse becomes current as it moves.
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            const QPoint item = view->visualRect(view->model()->index(index, 0)).center();
            QTest::mouseMove(view->viewport(), item);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item);
            break;
        }
        }
        ASSERT_EQ(list->currentIndex(), index);
    }
};

TEST_P(ChoosingProfilesTest, EditsStayWithTheProfileTheyWereMadeFor) {
    givenProfiles({profileA(), profileB()});
    auto form = openWindow();

    choose(*form, 1);
    expectShows(*form, profileB().record);
    choose(*form, 0);
    EXPECT_FALSE(form->cmdCange->isEnabled()) << "choosing alone is no edit";

    typeInto(form->txtServer, QStringLiteral("edited.example"));
    typeInto(form->txtPort, QString());
    click(form->chkUseChach);
    choose(*form, 1);
    expectShows(*form, profileB().record);
    ProfileRecord edited = profileA().record;
    edited.Server = QStringLiteral("edited.example");
    edited.Port = 0;
    edited.NoCache = 1;
    EXPECT_EQ(form->editProfiles()[0], edited);
    EXPECT_EQ(form->editProfiles()[1], profileB().record);
    EXPECT_TRUE(form->cmdCange->isEnabled());

    choose(*form, 0);
    expectShows(*form, edited);
    EXPECT_TRUE(form->cmdCange->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, ChoosingProfilesTest,
                         ::testing::Values(Way::Keyboard, Way::Wheel, Way::Mouse),
                         [](const auto& info) {
                             switch (info.param) {
                             case Way::Keyboard:
                                 return "Keyboard";
                             case Way::Wheel:
                                 return "Wheel";
                             case Way::Mouse:
                                 return "Mouse";
                             }
                             return "";
                         });

TEST_F(SettingsTest, EmptyPortIsStoredAsZeroWhenTheListTakesTheFocus) {
    givenProfiles({profileA(), profileB()});
    auto form = openWindow();
    typeInto(form->txtPort, QString());
    ASSERT_EQ(form->txtPort->text(), QString());
    form->cboSetName->setFocus();
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
    EXPECT_EQ(form->editProfiles()[0].Port, 0);
    EXPECT_TRUE(form->cmdCange->isEnabled());
}

// The box takes a TCP port, 0 to 65535, and nothing else: a key that would make anything
// else is refused, and what is stored is what the box shows.
TEST_F(SettingsTest, PortBoxTakesOnlyTcpPorts) {
    const struct {
        QString typed;
        const char* shown;
    } cases[] = {
        {QStringLiteral("8080"), "8080"},
        {QStringLiteral("65535"), "65535"},
        {QStringLiteral("65536"), "6553"},
        {QStringLiteral("99999999999999"), "9999"},
        {QStringLiteral("-1"), "1"},
        {QStringLiteral("12a3"), "123"},
        {QStringLiteral("1.5"), "15"},
        {QStringLiteral(" 80"), "80"},
        {QStringLiteral("8 0"), "80"},
        {QStringLiteral("+5"), "5"},
        {QStringLiteral("0080"), "80"},
        {QStringLiteral("0"), "0"},
        {QStringLiteral("\uFF18\uFF10\uFF18\uFF10"), "8080"}, // full-width, from an input method
    };
    givenProfiles({profileA()});
    auto form = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.typed.front().unicode() < 0x80) {
            typeInto(form->txtPort, c.typed);
        } else {
            // An input method hands over what it composed in one piece.
            typeInto(form->txtPort, QString());
            QInputMethodEvent composed;
            composed.setCommitString(c.typed);
            QApplication::sendEvent(form->txtPort, &composed);
        }
        EXPECT_EQ(form->txtPort->text(), QString::fromLatin1(c.shown));
        form->cboSetName->setFocus();
        EXPECT_EQ(form->editProfiles()[0].Port, QString::fromLatin1(c.shown).toInt());
    }
}

TEST_F(SettingsTest, PasswordIsOnlyEverShownAsStars) {
    givenProfiles({profileA()});
    auto form = openWindow();
    EXPECT_EQ(form->txtPass->displayText(), QStringLiteral("****"));
    typeInto(form->txtPass, QStringLiteral("s3cret!"));
    EXPECT_EQ(form->txtPass->text(), QStringLiteral("s3cret!"));
    EXPECT_EQ(form->txtPass->displayText(), QStringLiteral("*******"));
    // The other boxes show their text as it is.
    EXPECT_EQ(form->txtUser->displayText(), QStringLiteral("alice"));
}

TEST_F(SettingsTest, PathBoxTakesNoTyping) {
    givenProfiles({profileA()}, 0, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    typeInto(form->txtWWWC, QStringLiteral("/elsewhere"));
    EXPECT_EQ(form->txtWWWC->text(), QStringLiteral("/srv/wwwc.ini"));
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

TEST_F(SettingsTest, KeyboardReachesEveryControlInLayoutOrder) {
    givenProfiles({{QStringLiteral("full"), {1, {}, 1, 0, 1, {}, {}}}});
    auto form = openWindow();
    const std::vector<QWidget*> order = {
        form->txtWWWC,   form->cmdRef,  form->cboSetName,  form->cmdMenu,    form->chkUseProxy,
        form->txtServer, form->txtPort, form->chkUseChach, form->chkUsePass, form->txtUser,
        form->txtPass,   form->cmdOK,   form->cmdCancel,   form->cmdCange};
    form->cmdCange->setEnabled(true);
    form->txtWWWC->setFocus();
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }
    // The profile name's access key leads to the list; the menu button shares the letter and
    // is reached by pressing it again.
    form->txtServer->setFocus();
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->cboSetName);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->cmdMenu);
}

TEST_F(SettingsTest, WindowHasAFixedSizeAndOnlyACloseBox) {
    auto form = openWindow();
    EXPECT_EQ(form->size(), QSize(ui::qt::twipsToPixelsX(5145), ui::qt::twipsToPixelsY(5115)));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(form->cmdOK->isDefault());
    EXPECT_EQ(form->lbl_1[0]->buddy(), form->cboSetName);
}

namespace {

void pasteInto(QLineEdit* box, const QString& clip) {
    QGuiApplication::clipboard()->setText(clip);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A copied line usually ends in a line break. The boxes whose text goes into one line of the
// settings file take out what it cannot hold (CR, LF, NUL) as it arrives, so the paste works
// and the whole save goes through.
TEST_F(SettingsTest, PastedLineBreaksNeverReachTheFile) {
    givenProfiles(threeProfiles(), 1, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    boxes.expectMessage(ui::qt::vbYes);
    form->mnuProfileItem_Click(1); // delete B; A is shown
    const struct {
        QLineEdit* box;
        QString clip;
        QString kept;
    } cases[] = {
        {form->txtServer, QStringLiteral("new.example\n"), QStringLiteral("new.example")},
        {form->txtUser, QStringLiteral("\r\ntaro\r\n"), QStringLiteral("taro")},
        {form->txtPass, QStringLiteral("pa\nss") + QChar(0) + QStringLiteral("\tword\r"),
         QStringLiteral("pass\tword")},
    };
    for (const auto& c : cases) {
        pasteInto(c.box, c.clip);
        EXPECT_EQ(c.box->text(), c.kept) << c.box->objectName().toStdString();
    }
    // A port pasted with blanks or a line break around it is that port; one out of range, or
    // with more than blanks around the number, is refused whole and the box keeps its text.
    const struct {
        QString clip;
        QString kept;
    } ports[] = {
        {QStringLiteral("3128\n"), QStringLiteral("3128")},
        {QStringLiteral(" 8888\r\n"), QStringLiteral("8888")},
        {QStringLiteral("\t\uFF18\uFF10 "), QStringLiteral("80")},
        {QStringLiteral("70000"), QStringLiteral("80")},
        {QStringLiteral("80 80"), QStringLiteral("80")},
        {QStringLiteral("port 8080"), QStringLiteral("80")},
    };
    for (const auto& c : ports) {
        SCOPED_TRACE(c.clip.toStdString());
        pasteInto(form->txtPort, c.clip);
        EXPECT_EQ(form->txtPort->text(), c.kept);
    }
    // Typed after the paste, the cursor stays where the text went in.
    QTest::keyClicks(form->txtServer, QStringLiteral(":1"));
    EXPECT_EQ(form->txtServer->text(), QStringLiteral("new.example:1"));

    click(form->cmdCange);
    EXPECT_FALSE(form->cmdCange->isEnabled()) << "the save went through";
    const auto saved = profilesInFile();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].name, profileA().name);
    EXPECT_EQ(saved[0].record.Server, QStringLiteral("new.example:1"));
    EXPECT_EQ(saved[0].record.User, QStringLiteral("taro"));
    EXPECT_EQ(saved[0].record.Pass, QStringLiteral("pass\tword"));
    EXPECT_EQ(saved[0].record.Port, 80);
    EXPECT_EQ(saved[1].name, profileC().name);
}

// Server, user and password go to trelvy.ini in its code page and, on a switch, to wwwc.ini in
// WWWC's. A character that either cannot hold, or text longer than a read returns, is refused
// as it arrives, typed or pasted; the box keeps what it had.
TEST_F(SettingsTest, FieldsRefuseWhatTheirCodePagesCannotHold) {
    platform::posix::setOwnCodesetForTesting("CP932");
    platform::posix::setWwwcCodesetForTesting("CP1252");
    givenProfiles({profileA()}, 0, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    const struct {
        QLineEdit* box;
        QString clip;
        QString kept;
    } cases[] = {
        // CP932 has no "ä": not in trelvy.ini.
        {form->txtPass, QString::fromUtf8("p\u00e4ssw\u00f6rd"), profileA().record.Pass},
        // CP1252 has no "山": not in wwwc.ini.
        {form->txtUser, QString::fromUtf8("山田"), profileA().record.User},
        {form->txtServer, QString(1024, QLatin1Char('s')), profileA().record.Server},
        {form->txtServer, QString(1023, QLatin1Char('s')), QString(1023, QLatin1Char('s'))},
        {form->txtUser, QStringLiteral("yamada"), QStringLiteral("yamada")},
    };
    for (const auto& c : cases) {
        pasteInto(c.box, c.clip);
        EXPECT_EQ(c.box->text(), c.kept) << c.clip.left(20).toStdString();
    }
    form->txtUser->setFocus();
    form->txtUser->end(false);
    // Typed, as a keyboard layout with the letter sends it.
    QTest::sendKeyEvent(QTest::Press, form->txtUser, Qt::Key_unknown, QString::fromUtf8("\u00e9"),
                        Qt::NoModifier);
    QTest::keyClicks(form->txtUser, QStringLiteral("x"));
    EXPECT_EQ(form->txtUser->text(), QStringLiteral("yamadax"));
    QTest::keyClicks(form->txtServer, QStringLiteral("s"));
    EXPECT_EQ(form->txtServer->text().size(), 1023);
}

// A value that came from the file and that WWWC's code page cannot hold can still be put
// right; until it is, Apply names it and saves nothing, since a switch would refuse it.
TEST_F(SettingsTest, ApplyNamesAValueThatWwwcsCodePageCannotHoldAndSavesNothing) {
    platform::posix::setWwwcCodesetForTesting("CP1252");
    NamedProfile japanese = profileC();
    japanese.record.User = QString::fromUtf8("山田");
    japanese.record.UsePass = 1;
    givenProfiles({profileA(), japanese}, 0, QStringLiteral("/srv/wwwc.ini"));
    const QByteArray before = dir.read(QStringLiteral("trelvy.ini"));
    auto form = openWindow();
    typeInto(form->txtServer, QStringLiteral("edited.example"));
    boxes.expectMessage(ui::qt::vbOK);
    click(form->cmdCange);
    EXPECT_EQ(lastMessage().text,
              ui::qt::qtText(core::strings::Str6006)
                  .arg(ui::qt::qtText(core::strings::Str6008)
                           .arg(japanese.name, ui::qt::qtText(core::proxyKeys[5].caption)),
                       "CP1252"));
    EXPECT_EQ(lastMessage().style, ui::qt::vbCritical);
    EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), before);
    EXPECT_TRUE(form->cmdCange->isEnabled());
    EXPECT_EQ(form->cboSetName->currentIndex(), 1) << "the profile named is shown";

    // Deleting characters is always taken, so the value can be put right.
    form->txtUser->setFocus();
    form->txtUser->end(false);
    QTest::keyClick(form->txtUser, Qt::Key_Backspace);
    EXPECT_EQ(form->txtUser->text(), QString::fromUtf8("山"));
    form->txtUser->clear();
    QTest::keyClicks(form->txtUser, QStringLiteral("yamada"));
    click(form->cmdCange);
    EXPECT_FALSE(form->cmdCange->isEnabled()) << "the save went through";
    EXPECT_EQ(profilesInFile().at(1).record.User, QStringLiteral("yamada"));
    EXPECT_EQ(profilesInFile().at(0).record.Server, QStringLiteral("edited.example"));
}

} // namespace

} // namespace ui::qt
