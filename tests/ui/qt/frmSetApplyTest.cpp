// Apply, OK, Cancel and the wwwc.ini chooser.
#include "SettingsFixture.h"

#include "core/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "ui/qt/DialogOwner.h"
#include "ui/qt/QtText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTimer>

namespace ui::qt {

namespace {

const QString kSetPath = QStringLiteral("wwwc.ini ファイルのパスを設定してください。");
const QString kChosen = QStringLiteral("/home/user/.wwwc/wwwc.ini");

} // namespace

TEST_F(SettingsTest, ApplyRebuildsTheMainListWithTheSameSelectionAndSavesEverything) {
    givenProfiles(threeProfiles(), 0, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    form->cboSetName->setCurrentIndex(2);
    typeInto(form->txtServer, QStringLiteral("new.example"));
    form->cboSetName->setCurrentIndex(1);
    boxes.expectInput(QStringLiteral("Bee"));
    form->mnuProfileItem_Click(0);

    click(form->cmdCange);
    EXPECT_EQ(mainEntries(),
              (QStringList{QStringLiteral("A"), QStringLiteral("Bee"), profileC().name}));
    EXPECT_EQ(mainList->currentIndex(), 1);
    EXPECT_TRUE(mainList->isEnabled());
    EXPECT_TRUE(mainChange->isEnabled());
    EXPECT_EQ(settings.names, mainEntries());
    EXPECT_EQ(recordsInFile(), form->editProfiles());
    NamedProfile c = profileC();
    c.record.Server = QStringLiteral("new.example");
    EXPECT_EQ(profilesInFile(), (std::vector<NamedProfile>{
                                    profileA(), {QStringLiteral("Bee"), profileB().record}, c}));
    EXPECT_FALSE(form->cmdCange->isEnabled());
    EXPECT_TRUE(form->isVisible()) << "Apply leaves the window open";

    click(form->chkUseProxy);
    EXPECT_TRUE(form->cmdCange->isEnabled()) << "the next edit enables Apply again";
}

TEST_F(SettingsTest, OkRightAfterOpeningSavesAgainAndCloses) {
    givenProfiles(threeProfiles(), 1);
    QFile::remove(iniPath);
    auto form = openWindow();
    boxes.expectMessage(ui::qt::vbNo);
    click(form->cmdOK);
    EXPECT_EQ(lastMessage().text, kSetPath);
    EXPECT_EQ(lastMessage().style, ui::qt::vbCritical | ui::qt::vbYesNo);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(mainList->currentIndex(), 1);
    EXPECT_EQ(mainList->count(), 3);
    // The file was gone, so the records came back empty and were saved under their names.
    const auto saved = profilesInFile();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2], (NamedProfile{profileC().name, {}}));
}

TEST_F(SettingsTest, ApplyWithoutPathAsksForItAndSavesWhateverTheAnswer) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        givenProfiles({profileA()});
        ScriptedDialogs dialogs;
        auto form = openWindow();
        boxes.expectMessage(yes ? ui::qt::vbYes : ui::qt::vbNo);
        if (yes)
            dialogs.expectOpenChoice(kChosen);
        // An edit and its undoing: Apply can be pressed, the values stay.
        click(form->chkUseChach);
        click(form->chkUseChach);
        click(form->cmdCange);

        EXPECT_EQ(lastMessage().style, ui::qt::vbCritical | ui::qt::vbYesNo);
        EXPECT_EQ(form->txtWWWC->text(), yes ? kChosen : QString());
        EXPECT_EQ(settings.wwwcIniPath, yes ? kChosen : QString());
        EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("WWWC.INI")),
                  yes ? kChosen : QStringLiteral("<absent>"));
        EXPECT_EQ(profilesInFile(), std::vector<NamedProfile>{profileA()});
        EXPECT_FALSE(form->cmdCange->isEnabled());
        if (yes) {
            ASSERT_EQ(dialogs.opens().size(), 1u);
            const auto& ofn = dialogs.opens()[0];
            EXPECT_EQ(ofn.hwndOwner, ui::qt::windowHandle(form.get()));
            EXPECT_EQ(QString::fromStdU16String(ofn.lpstrFilter),
                      QStringLiteral("wwwc.ini%1wwwc.ini%1%1").arg(QChar(0)));
            EXPECT_TRUE(ofn.lpstrFile.starts_with(u"wwwc.ini"));
            EXPECT_EQ(ofn.lpstrTitle, u"wwwc.ini の選択");
        }
    }
}

TEST_F(SettingsTest, ChooserAsksAgainAfterACancelledDialog) {
    const struct {
        const char* name;
        std::function<void(ScriptedDialogs&)> firstDialog;
        bool retry;
    } cases[] = {
        {"cancelled, Yes, chosen", [](ScriptedDialogs& d) { d.expectOpenCancel(); }, true},
        {"cancelled, No", [](ScriptedDialogs& d) { d.expectOpenCancel(); }, false},
        {"not shown, No", [](ScriptedDialogs& d) { d.expectOpenFailure(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givenProfiles({profileA()}, 0, QStringLiteral("/old/wwwc.ini"));
        const QByteArray bytes = dir.read(QStringLiteral("trelvy.ini"));
        ScriptedDialogs dialogs;
        auto form = openWindow();
        c.firstDialog(dialogs);
        boxes.expectMessage(c.retry ? ui::qt::vbYes : ui::qt::vbNo);
        if (c.retry)
            dialogs.expectOpenChoice(kChosen);
        click(form->cmdRef);

        EXPECT_EQ(lastMessage().text, kSetPath);
        EXPECT_EQ(lastMessage().style, ui::qt::vbInformation | ui::qt::vbYesNo);
        const QString path = c.retry ? kChosen : QStringLiteral("/old/wwwc.ini");
        EXPECT_EQ(form->txtWWWC->text(), path);
        EXPECT_EQ(settings.wwwcIniPath, path);
        if (c.retry) {
            ASSERT_EQ(dialogs.opens().size(), 2u);
            EXPECT_TRUE(dialogs.opens()[1].lpstrFile.starts_with(u"wwwc.ini"));
        } else {
            EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), bytes);
        }
        EXPECT_FALSE(form->cmdCange->isEnabled()) << "choosing the path is no profile edit";
        // The path stays chosen when the window is cancelled.
        click(form->cmdCancel);
        EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("WWWC.INI")), path);
        EXPECT_EQ(settings.wwwcIniPath, path);
    }
}

TEST_F(SettingsTest, EscapeCloseBoxAndCancelDropTheEditsEnterApplies) {
    const struct {
        const char* name;
        std::function<void(frmSet&)> close;
        bool applied;
    } cases[] = {
        {"Cancel", [](frmSet& f) { click(f.cmdCancel); }, false},
        {"Escape", [](frmSet& f) { QTest::keyClick(f.txtServer, Qt::Key_Escape); }, false},
        {"close box", [](frmSet& f) { f.close(); }, false},
        {"Enter", [](frmSet& f) { QTest::keyClick(f.txtServer, Qt::Key_Return); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givenProfiles({profileA(), profileB()}, 0, QStringLiteral("/srv/wwwc.ini"));
        const QByteArray bytes = dir.read(QStringLiteral("trelvy.ini"));
        auto form = openWindow();
        typeInto(form->txtServer, QStringLiteral("typed.example"));
        c.close(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), c.applied ? QDialog::Accepted : QDialog::Rejected);
        if (c.applied)
            EXPECT_EQ(profilesInFile()[0].record.Server, QStringLiteral("typed.example"));
        else
            EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), bytes);
    }
}

// Two copies of the program with their settings windows open: the other copy's OK saved
// fromA after this window read the file; this window has fromB added and A's server typed.
TEST_F(SettingsTest, AnotherCopysSaveIsAskedAboutAndEachAnswerDoesItsPart) {
    const QString wwwc = QStringLiteral("/srv/wwwc.ini");
    const NamedProfile fromA{QStringLiteral("fromA"), {}};
    const NamedProfile fromB{QStringLiteral("fromB"), {}};
    const QString question =
        QStringLiteral("設定ファイルがほかで変更されています。") +
        ui::qt::qtText(core::strings::CrLf) + iniPath + ui::qt::qtText(core::strings::CrLf) +
        QStringLiteral("この画面の設定で上書きしますか？") + ui::qt::qtText(core::strings::CrLf) +
        QStringLiteral(
            "いいえ を選択すると、設定ファイルを読み直し、この画面での変更は破棄されます。");
    const struct {
        const char* name;
        int answer;
        std::vector<NamedProfile> inFile;
        bool closed;
        QStringList listed;
    } cases[] = {
        {"Yes overwrites", ui::qt::vbYes, {profileB(), profileA(), fromB}, true, {}},
        {"No reads the file again",
         ui::qt::vbNo,
         {profileB(), profileA(), fromA},
         false,
         {profileB().name, profileA().name, fromA.name}},
        {"Cancel goes back",
         ui::qt::vbCancel,
         {profileB(), profileA(), fromA},
         false,
         {profileB().name, profileA().name, fromB.name}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givenProfiles({profileB(), profileA()}, 0, wwwc);
        auto form = openWindow();
        boxes.expectInput(fromB.name);
        form->mnuProfileItem_Click(3);
        form->cboSetName->setCurrentIndex(1);
        typeInto(form->txtServer, QStringLiteral("mine.example"));
        writeProfiles({profileB(), profileA(), fromA}, wwwc);

        boxes.expectMessage(c.answer);
        click(form->cmdOK);
        EXPECT_EQ(lastMessage().text, question);
        EXPECT_EQ(lastMessage().style,
                  ui::qt::vbExclamation | ui::qt::vbYesNoCancel | 512 /* Cancel default */);
        std::vector<NamedProfile> inFile = c.inFile;
        if (c.answer == ui::qt::vbYes)
            inFile[1].record.Server = QStringLiteral("mine.example");
        EXPECT_EQ(profilesInFile(), inFile);
        EXPECT_EQ(form->isVisible(), !c.closed);
        if (c.closed)
            continue;

        QStringList listed;
        for (int i = 0; i < form->cboSetName->count(); ++i)
            listed.append(form->cboSetName->itemText(i));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(form->cboSetName->currentIndex(), 1) << "A stays chosen";
        if (c.answer == ui::qt::vbCancel) {
            EXPECT_TRUE(form->cmdCange->isEnabled());
            EXPECT_EQ(form->txtServer->text(), QStringLiteral("mine.example"));
            EXPECT_EQ(mainEntries(), (QStringList{profileB().name, profileA().name}));
            click(form->cmdCancel);
            continue;
        }
        // Read again: this window's edits are gone, the main window lists the file's profiles,
        // and fromB added once more is saved beside fromA without a question.
        EXPECT_FALSE(form->cmdCange->isEnabled());
        EXPECT_EQ(form->txtServer->text(), profileA().record.Server);
        EXPECT_EQ(mainEntries(), c.listed);
        EXPECT_EQ(settings.names, c.listed);
        boxes.expectInput(fromB.name);
        form->mnuProfileItem_Click(3);
        click(form->cmdOK);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(profilesInFile(),
                  (std::vector<NamedProfile>{profileB(), profileA(), fromA, fromB}));
    }
}

TEST_F(SettingsTest, TheChoosersOwnWriteIsNoOtherCopysChange) {
    givenProfiles({profileA()}, 0, QStringLiteral("/old/wwwc.ini"));
    ScriptedDialogs dialogs;
    auto form = openWindow();
    dialogs.expectOpenChoice(kChosen);
    click(form->cmdRef);
    boxes.expectInput(QStringLiteral("fromB"));
    form->mnuProfileItem_Click(3);
    click(form->cmdOK);
    EXPECT_FALSE(form->isVisible()) << "saved without a question";
    EXPECT_EQ(profilesInFile(),
              (std::vector<NamedProfile>{profileA(), {QStringLiteral("fromB"), {}}}));
    EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("WWWC.INI")), kChosen);
}

// The folder of trelvy.ini is replaced by a plain file after the window opened: no write can
// succeed there, not even for root.
TEST_F(SettingsTest, ASaveThatFailsIsReportedAndChangesNothing) {
    ASSERT_TRUE(QDir(dir.root()).mkdir(QStringLiteral("conf")));
    iniPath = dir.path(QStringLiteral("conf/trelvy.ini"));
    settings.iniPath = iniPath;
    givenProfiles(threeProfiles(), 1, QStringLiteral("/srv/wwwc.ini"));
    const QByteArray bytes = dir.read(QStringLiteral("conf/trelvy.ini"));

    auto form = openWindow();
    const QStringList names = settings.names;
    boxes.expectMessage(ui::qt::vbYes);
    form->mnuProfileItem_Click(1);
    typeInto(form->txtServer, QStringLiteral("lost?.example"));
    ASSERT_TRUE(QDir(dir.root()).rename(QStringLiteral("conf"), QStringLiteral("moved")));
    dir.write(QStringLiteral("conf"), "not a folder");

    for (QPushButton* button : {form->cmdCange, form->cmdOK}) {
        SCOPED_TRACE(button->text().toStdString());
        boxes.expectMessage(ui::qt::vbOK);
        click(button);
        EXPECT_EQ(lastMessage().text, QStringLiteral("設定を保存できませんでした。") +
                                          ui::qt::qtText(core::strings::CrLf) + iniPath);
        EXPECT_EQ(lastMessage().style, ui::qt::vbCritical);
        EXPECT_TRUE(form->cmdCange->isEnabled());
        EXPECT_TRUE(form->isVisible()) << "the edits can still be saved or dropped";
        EXPECT_EQ(settings.names, names);
        EXPECT_EQ(dir.read(QStringLiteral("moved/trelvy.ini")), bytes);
        EXPECT_EQ(mainEntries(), (QStringList{profileA().name, profileB().name, profileC().name}));
        EXPECT_EQ(mainList->currentIndex(), 1);
    }
    EXPECT_EQ(dir.read(QStringLiteral("moved/trelvy.ini")), bytes);
    EXPECT_EQ(
        QDir(dir.path(QStringLiteral("moved"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{QStringLiteral("trelvy.ini")});
    EXPECT_EQ(dir.read(QStringLiteral("conf")), "not a folder");

    // Once the folder is back, the same edits save.
    QFile::remove(dir.path(QStringLiteral("conf")));
    ASSERT_TRUE(QDir(dir.root()).rename(QStringLiteral("moved"), QStringLiteral("conf")));
    click(form->cmdCange);
    EXPECT_FALSE(form->cmdCange->isEnabled());
    const auto saved = profilesInFile();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].record.Server, QStringLiteral("lost?.example"));
    EXPECT_FALSE(sectionsInFile().contains(QStringLiteral("PROFILE.2")));
}

TEST_F(SettingsTest, AChosenPathThatCannotBeWrittenIsReported) {
    dir.write(QStringLiteral("plain"), "x");
    settings.iniPath = dir.path(QStringLiteral("plain/trelvy.ini"));
    ScriptedDialogs dialogs;
    auto form = openWindow();
    dialogs.expectOpenChoice(kChosen);
    boxes.expectMessage(ui::qt::vbOK);
    click(form->cmdRef);
    EXPECT_EQ(lastMessage().text, QStringLiteral("設定を保存できませんでした。") +
                                      ui::qt::qtText(core::strings::CrLf) +
                                      dir.path(QStringLiteral("plain/trelvy.ini")));
    EXPECT_EQ(lastMessage().style, ui::qt::vbCritical);
}

// The real input box, answered by typing into it as a user would.
TEST_F(SettingsTest, AddThroughTheRealInputBox) {
    settings.wwwcIniPath = QStringLiteral("/srv/wwwc.ini");
    auto form = openWindow();
    ui::qt::setMessageService(nullptr);
    bool answered = false;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, answer);
            return;
        }
        EXPECT_EQ(box->windowTitle(), ui::qt::qtText(core::strings::Str4004));
        EXPECT_EQ(box->labelText(), ui::qt::qtText(core::strings::Str4002));
        auto* field = box->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("Typed name"));
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        answered = true;
    };
    QTimer::singleShot(0, answer);
    form->mnuProfileItem_Click(3);
    EXPECT_TRUE(answered);
    EXPECT_EQ(form->cboSetName->itemText(0), QStringLiteral("Typed name"));
    EXPECT_TRUE(form->cmdCange->isEnabled());
}

// A trelvy.ini in CP932 under a UTF-8 locale: names and values show readably and keep their
// bytes when they are saved back unchanged.
TEST_F(SettingsTest, OkKeepsTheBytesOfTextTheCodePageCannotDecode) {
    // "会社" and "自宅" as names; "プロキシ", "太郎" and "秘密" as values.
    const QByteArray file = "[PROFILE]\r\nPROFILE.COUNT=1\r\nWWWC.INI=/srv/wwwc.ini\r\n"
                            "PROFILE.0=\x89\xEF\x8E\xD0\r\nPROFILE.1=\x8E\xA9\x91\xEE\r\n"
                            "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=\x83v\x83\x8D\x83L\x83V\r\n"
                            "pPort=8080\r\npNoCache=0\r\npUsePass=1\r\npUser=\x91\xBE\x98Y\r\n"
                            "pPass=\x94\xE9\x96\xA7\r\n"
                            "\r\n[PROFILE.1]\r\nProxy=0\r\npServer=\r\npPort=0\r\n"
                            "pNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n";
    givenProfiles({}, 0, QStringLiteral("/srv/wwwc.ini"));
    dir.write(QStringLiteral("trelvy.ini"), file);
    // The main window's load step fills its list from the file.
    for (const char* key : {"PROFILE.0", "PROFILE.1"})
        mainList->addItem(fileValue(QStringLiteral("PROFILE"), QString::fromLatin1(key)));
    mainList->setCurrentIndex(0);
    mainList->setEnabled(true);
    mainChange->setEnabled(true);

    auto form = openWindow();
    EXPECT_TRUE(form->cboSetName->itemText(1).contains(QStringLiteral("自宅")));
    EXPECT_TRUE(form->txtServer->text().contains(QStringLiteral("プロキシ")));
    form->cboSetName->setCurrentIndex(1);
    form->cboSetName->setCurrentIndex(0);
    click(form->cmdOK);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), file);
}

// Where the chooser opens and which file a chosen name stands for: the folder of the path set,
// else the Wine prefix's drive C:; a name that is not there as written is the one file of that
// folder that differs from it only in case, as WWWC under Wine would open it.
TEST_F(SettingsTest, ChooserOpensWhereWwwcKeepsItsFileAndTakesTheNameInAnyCase) {
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    const bool hadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");
    const struct {
        const char* what;
        QString stored;   // the path set before, "" for none
        QString onDisk;   // the file that exists
        QString chosen;   // what the dialog hands back
        QString startsIn; // the folder the dialog is told to open in
        QString result;   // the path stored
    } cases[] = {
        {"the folder of the path set", "pfx/drive_c/WWWC/old.ini", "pfx/drive_c/WWWC/WWWC.INI",
         "pfx/drive_c/WWWC/wwwc.ini", "pfx/drive_c/WWWC", "pfx/drive_c/WWWC/WWWC.INI"},
        {"drive C: of the prefix", "", "pfx/drive_c/Program Files/WWWC/Wwwc.Ini",
         "pfx/drive_c/Program Files/WWWC/wwwc.ini", "pfx/drive_c",
         "pfx/drive_c/Program Files/WWWC/Wwwc.Ini"},
        {"a name matching nothing stays", "", "pfx/drive_c/wwwc.ini.bak", "pfx/drive_c/wwwc.ini",
         "pfx/drive_c", "pfx/drive_c/wwwc.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scratch;
        const QString root = scratch.root() + QLatin1Char('/');
        qputenv("WINEPREFIX", (root + QStringLiteral("pfx")).toLocal8Bit());
        scratch.write(c.onDisk, "[PROXY]\r\n");
        givenProfiles({profileA()}, 0, c.stored.isEmpty() ? QString() : root + c.stored);
        ScriptedDialogs dialogs;
        auto form = openWindow();
        dialogs.expectOpenChoice(root + c.chosen);
        click(form->cmdRef);
        ASSERT_EQ(dialogs.opens().size(), 1u);
        EXPECT_EQ(QString::fromStdU16String(dialogs.opens()[0].lpstrInitialDir), root + c.startsIn);
        EXPECT_EQ(form->txtWWWC->text(), root + c.result);
        EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("WWWC.INI")),
                  root + c.result);
    }
    if (hadPrefix)
        qputenv("WINEPREFIX", savedPrefix);
    else
        qunsetenv("WINEPREFIX");
}

} // namespace ui::qt
