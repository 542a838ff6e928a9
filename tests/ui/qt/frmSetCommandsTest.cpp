// The profile menu's commands: rename, delete and add, and Cancel after them.
#include "SettingsFixture.h"

#include "core/CommandLineRun.h"
#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <functional>

namespace ui::qt {

namespace {

// These are the flags expected for the delete question. The whole style value is compared, so an
// added or missing flag fails the check.
const int kQuestionNoByDefault = ui::qt::vbYesNo | ui::qt::vbQuestion | ui::qt::vbDefaultButton2;

// Copies the combo box texts in display order, so comparisons check order as well as the names. An
// empty box gives an empty list.
QStringList entriesOf(const QComboBox& list) {
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries.append(list.itemText(i));
    return entries;
}

} // namespace

// Each pass rebuilds the profiles with the main list's selection at index 2 and deletes one of the
// three positions in turn. The window must keep names and records aligned, select index 0, and
// leave the file and the main list untouched until Apply.
TEST_F(SettingsTest, DeleteKeepsNamesAndRecordsPairedUntilApplied) {
    const auto all = threeProfiles();
    for (int deleted = 0; deleted < 3; ++deleted) {
        SCOPED_TRACE(deleted);
        givenProfiles(all, 2, QStringLiteral("/srv/wwwc.ini"));
        // These bytes are read before the window opens, so comparing them later shows that nothing
        // was written before Apply.
        const QByteArray before = dir.read(QStringLiteral("trelvy.ini"));
        auto form = openWindow();
        form->cboSetName->setCurrentIndex(deleted);
        // The answer is queued before the command runs, because the question is asked during
        // mnuProfileItem_Click itself.
        boxes.expectMessage(ui::qt::vbYes);
        form->mnuProfileItem_Click(1);
        // The question is the chosen profile's name followed by the Str3003 text. For example,
        // deleting position 0 asks about all[0].name.
        EXPECT_EQ(lastMessage().text, all[deleted].name + ui::qt::qtText(core::strings::Str3003));
        EXPECT_EQ(lastMessage().style, kQuestionNoByDefault);

        std::vector<NamedProfile> kept = all;
        kept.erase(kept.begin() + deleted);
        // For example, when deleted is 1, kept is {A, C}. The combo box and editProfiles() must
        // both show that order.
        EXPECT_EQ(entriesOf(*form->cboSetName), (QStringList{kept[0].name, kept[1].name}));
        EXPECT_EQ(form->editProfiles(), (QVector<ProfileRecord>{kept[0].record, kept[1].record}));
        EXPECT_EQ(form->cboSetName->currentIndex(), 0);
        EXPECT_EQ(form->txtServer->text(), kept[0].record.Server);
        EXPECT_TRUE(form->cmdCange->isEnabled());
        // Nothing outside the window changes before Apply.
        EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), before);
        // settings.names.size() - 1 is the last index. It stays 2 while three names are held,
        // which shows the list has not changed yet.
        EXPECT_EQ(settings.names.size() - 1, 2);
        EXPECT_EQ(mainList->count(), 3);

        click(form->cmdCange);
        EXPECT_EQ(profilesInFile(), kept);
        // Going from three profiles (0..2) to two removes the highest index. Both its section and
        // its key in [PROFILE] must be gone after Apply.
        EXPECT_FALSE(sectionsInFile().contains(QStringLiteral("PROFILE.2")));
        EXPECT_FALSE(keysInFile(QStringLiteral("PROFILE")).contains(QStringLiteral("PROFILE.2")));
        EXPECT_EQ(settings.names.size() - 1, 1);
        EXPECT_EQ(mainEntries(), (QStringList{kept[0].name, kept[1].name}));
    }
}

// The question is answered No, so the three entries, the selection given by givenProfiles (1) and
// the disabled Apply button all stay as they were.
TEST_F(SettingsTest, DeleteAnsweredNoChangesNothing) {
    givenProfiles(threeProfiles(), 1);
    auto form = openWindow();
    boxes.expectMessage(ui::qt::vbNo);
    form->mnuProfileItem_Click(1);
    EXPECT_EQ(form->cboSetName->count(), 3);
    EXPECT_EQ(form->cboSetName->currentIndex(), 1);
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

// The main list starts with a single entry. Deleting it leaves zero profiles, which is the edge
// case where fields must clear and disable.
TEST_F(SettingsTest, DeletingTheOnlyProfileEmptiesTheWindowAndApplyEmptiesTheMainList) {
    givenProfiles({profileA()}, 0, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    boxes.expectMessage(ui::qt::vbYes);
    form->mnuProfileItem_Click(1);

    EXPECT_EQ(form->cboSetName->count(), 0);
    EXPECT_FALSE(form->cboSetName->isEnabled());
    EXPECT_TRUE(form->editProfiles().isEmpty());
    for (QCheckBox* box : {form->chkUseProxy, form->chkUseChach, form->chkUsePass})
        EXPECT_FALSE(box->isChecked());
    for (QLineEdit* box : {form->txtServer, form->txtUser, form->txtPass}) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_FALSE(box->isEnabled());
    }
    // Even with no profile, the port box shows "0", not an empty string.
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->chkUseProxy->isEnabled());
    // Items 0 and 1 (rename and delete) need a selected profile, so they disable. Item 3 (add)
    // stays enabled.
    EXPECT_FALSE(form->mnuProfileItem[0]->isEnabled());
    EXPECT_FALSE(form->mnuProfileItem[1]->isEnabled());
    EXPECT_TRUE(form->mnuProfileItem[3]->isEnabled());
    EXPECT_TRUE(form->cmdCange->isEnabled());

    click(form->cmdCange);
    EXPECT_EQ(mainList->count(), 0);
    EXPECT_FALSE(mainList->isEnabled());
    EXPECT_FALSE(mainChange->isEnabled());
    // A size of zero gives -1 here. The file records the same -1 as PROFILE.COUNT.
    EXPECT_EQ(settings.names.size() - 1, -1);
    EXPECT_TRUE(recordsInFile().isEmpty());
    EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("PROFILE.COUNT")),
              QStringLiteral("-1"));
    EXPECT_FALSE(sectionsInFile().contains(QStringLiteral("PROFILE.0")));
    EXPECT_FALSE(keysInFile(QStringLiteral("PROFILE")).contains(QStringLiteral("PROFILE.0")));
    // Apply with an empty list still keeps the stored WWWC.INI path.
    EXPECT_EQ(fileValue(QStringLiteral("PROFILE"), QStringLiteral("WWWC.INI")),
              QStringLiteral("/srv/wwwc.ini"));
}

// givenProfiles is not called, so the window opens with no profiles. The WWWC path is set directly
// on settings.
TEST_F(SettingsTest, AddingTheFirstProfileEnablesTheListHereAndInTheMainWindowOnApply) {
    settings.wwwcIniPath = QStringLiteral("/srv/wwwc.ini");
    auto form = openWindow();
    boxes.expectInput(QStringLiteral("Office"));
    // Item 3 is add. Its input box uses Str4002 and Str4004 and offers no default text.
    form->mnuProfileItem_Click(3);
    ASSERT_EQ(boxes.inputs().size(), 1u);
    EXPECT_EQ(boxes.inputs()[0].text, ui::qt::qtText(core::strings::Str4002));
    EXPECT_EQ(boxes.inputs()[0].title, ui::qt::qtText(core::strings::Str4004));
    EXPECT_TRUE(boxes.inputs()[0].defaultText.isEmpty());

    EXPECT_EQ(entriesOf(*form->cboSetName), QStringList{QStringLiteral("Office")});
    EXPECT_EQ(form->cboSetName->currentIndex(), 0);
    EXPECT_TRUE(form->cboSetName->isEnabled());
    EXPECT_TRUE(form->chkUseProxy->isEnabled());
    EXPECT_TRUE(form->mnuProfileItem[0]->isEnabled());
    EXPECT_TRUE(form->mnuProfileItem[1]->isEnabled());
    // A new profile is a default ProfileRecord with the proxy unchecked. chkUseProxy is enabled,
    // while the server and user boxes stay disabled.
    EXPECT_FALSE(form->txtServer->isEnabled());
    EXPECT_FALSE(form->txtUser->isEnabled());
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
    EXPECT_EQ(form->editProfiles(), QVector<ProfileRecord>{ProfileRecord{}});
    EXPECT_TRUE(form->cmdCange->isEnabled());
    EXPECT_EQ(settings.names.size() - 1, -1) << "the list changes on Apply only";

    click(form->cmdCange);
    EXPECT_EQ(mainEntries(), QStringList{QStringLiteral("Office")});
    EXPECT_EQ(mainList->currentIndex(), 0);
    EXPECT_TRUE(mainList->isEnabled());
    EXPECT_TRUE(mainChange->isEnabled());
    EXPECT_EQ(settings.names.size() - 1, 0);
    EXPECT_EQ(profilesInFile(), (std::vector<NamedProfile>{{QStringLiteral("Office"), {}}}));
}

// An empty answer is what a cancelled input box returns. It must change nothing for both add (3)
// and rename (0), leaving Apply disabled.
TEST_F(SettingsTest, AddOrRenameWithAnEmptyAnswerChangesNothing) {
    givenProfiles({profileA(), profileB()}, 1);
    auto form = openWindow();
    boxes.expectInput(QString());
    form->mnuProfileItem_Click(3);
    boxes.expectInput(QString());
    form->mnuProfileItem_Click(0);
    EXPECT_EQ(entriesOf(*form->cboSetName),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(form->editProfiles().size(), 2);
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

// Rename stores the answer exactly as given. Blanks are not trimmed, duplicates are not refused,
// and non-ASCII text and "=" are accepted. The file read back must hold the same string.
TEST_F(SettingsTest, RenameReplacesTheSelectedNameAsTyped) {
    const struct {
        const char* answer;
        const char* nameAfter;
    } cases[] = {
        {"A", "A"},           // the same name is still an edit
        {" Home ", " Home "}, // kept unchanged, blanks included
        {"B", "B"},           // a name another profile has
        {"自宅 = LAN", "自宅 = LAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        givenProfiles({profileA(), profileB()}, 0, QStringLiteral("/srv/wwwc.ini"));
        auto form = openWindow();
        boxes.expectInput(QString::fromUtf8(c.answer));
        form->mnuProfileItem_Click(0);
        EXPECT_EQ(lastInput().text, ui::qt::qtText(core::strings::Str4001));
        EXPECT_EQ(lastInput().title, ui::qt::qtText(core::strings::Str4003));
        // The rename box offers the selected profile's current name, which is "A" here.
        EXPECT_EQ(lastInput().defaultText, QStringLiteral("A"));
        EXPECT_EQ(form->cboSetName->itemText(0), QString::fromUtf8(c.nameAfter));
        EXPECT_EQ(form->cboSetName->currentIndex(), 0);
        EXPECT_TRUE(form->cmdCange->isEnabled());

        click(form->cmdCange);
        const auto saved = profilesInFile();
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[0], (NamedProfile{QString::fromUtf8(c.nameAfter), profileA().record}));
        EXPECT_EQ(mainList->itemText(0), QString::fromUtf8(c.nameAfter));
    }
}

// Every bad name is tried with both rename (0) and add (3) on the same window, six attempts in
// all. Each attempt queues one answer and one OK for the warning.
TEST_F(SettingsTest, NamesWithLineBreaksAreRefusedWithAMessage) {
    givenProfiles({profileA()});
    auto form = openWindow();
    for (const QString& name : {QStringLiteral("two\r\nlines"), QStringLiteral("line\nfeed"),
                                QStringLiteral("nul") + QChar(0)}) {
        for (qint16 command : {0, 3}) {
            boxes.expectInput(name);
            boxes.expectMessage(ui::qt::vbOK);
            form->mnuProfileItem_Click(command);
            EXPECT_EQ(lastMessage().style, ui::qt::vbExclamation);
        }
    }
    EXPECT_EQ(entriesOf(*form->cboSetName), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

// A name goes into trelvy.ini in its code page and must come back whole from a read (1023
// bytes there): one that cannot is refused where it is typed, never stored as "?" or cut.
TEST_F(SettingsTest, NamesTheCodePageCannotHoldOrThatAreTooLongAreRefused) {
    // Worked sizes against the 1023-byte limit: 342 copies of a three-byte UTF-8 character make
    // 1026 bytes, and 1215 'n' make 1215 bytes. 512 copies of a two-byte CP932 character make 1024
    // bytes. The first case instead uses a character the code page cannot hold, so it expects
    // Str6006 rather than Str6007.
    const struct {
        const char* codeset;
        QString name;
        QString message;
    } cases[] = {
        {"CP932", QString::fromUtf8("Caf\u00e9\u2615"),
         ui::qt::qtText(core::strings::Str6006)
             .arg(ui::qt::qtText(core::strings::Str6009), "CP932")},
        {"UTF-8", QString::fromUtf8("\u65e5").repeated(342),
         ui::qt::qtText(core::strings::Str6007)
             .arg(ui::qt::qtText(core::strings::Str6009), "UTF-8", "1023")},
        {"UTF-8", QString(1215, QLatin1Char('n')),
         ui::qt::qtText(core::strings::Str6007)
             .arg(ui::qt::qtText(core::strings::Str6009), "UTF-8", "1023")},
        {"CP932", QString::fromUtf8("\u65e5").repeated(512),
         ui::qt::qtText(core::strings::Str6007)
             .arg(ui::qt::qtText(core::strings::Str6009), "CP932", "1023")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        // The codeset is set before givenProfiles and openWindow, so the case's codeset is in
        // effect when the profiles are set up and the window opens.
        platform::posix::setOwnCodesetForTesting(c.codeset);
        givenProfiles({profileA()});
        auto form = openWindow();
        for (qint16 command : {0, 3}) {
            boxes.expectInput(c.name);
            boxes.expectMessage(ui::qt::vbOK);
            form->mnuProfileItem_Click(command);
            EXPECT_EQ(lastMessage().text, c.message);
            EXPECT_EQ(lastMessage().style, ui::qt::vbExclamation);
        }
        EXPECT_EQ(entriesOf(*form->cboSetName), QStringList{QStringLiteral("A")});
        EXPECT_FALSE(form->cmdCange->isEnabled());
    }
    // The longest name that reads back whole is taken.
    platform::posix::setOwnCodesetForTesting("UTF-8");
    givenProfiles({profileA()}, 0, QStringLiteral("/srv/wwwc.ini"));
    auto form = openWindow();
    // 341 copies of the three-byte character make exactly 1023 bytes, the largest size that still
    // reads back whole.
    const QString longest = QString::fromUtf8("\u65e5").repeated(341);
    boxes.expectInput(longest);
    form->mnuProfileItem_Click(0);
    click(form->cmdCange);
    EXPECT_EQ(profilesInFile().at(0).name, longest);
}

// The selected profile (index 1, C) is edited and the port emptied. Adding must first store those
// edits into record 1, then append a default record at index 2 and select it.
TEST_F(SettingsTest, AddWhileAProfileHasEditsStoresThemFirst) {
    givenProfiles({profileA(), profileC()}, 1);
    auto form = openWindow();
    typeInto(form->txtServer, QStringLiteral("edited.example"));
    // An empty port box is stored as Port 0.
    typeInto(form->txtPort, QString());
    boxes.expectInput(QStringLiteral("New"));
    const QPoint openedAt = useProfileMenu(*form, 3);

    // useProfileMenu returns where the menu opened. It must open at cmdMenu's top-right corner,
    // mapped to global coordinates.
    const QPoint corner =
        form->mapToGlobal(QPoint(form->cmdMenu->x() + form->cmdMenu->width(), form->cmdMenu->y()));
    EXPECT_EQ(openedAt, corner);
    ProfileRecord edited = profileC().record;
    edited.Port = 0;
    edited.Server = QStringLiteral("edited.example");
    ASSERT_EQ(form->editProfiles().size(), 3);
    EXPECT_EQ(form->editProfiles()[1], edited);
    EXPECT_EQ(form->editProfiles()[2], ProfileRecord{});
    EXPECT_EQ(form->cboSetName->currentIndex(), 2);
    EXPECT_EQ(form->cboSetName->itemText(2), QStringLiteral("New"));
    EXPECT_TRUE(form->txtServer->text().isEmpty());

    // Going back to the edited profile shows the stored values, with the emptied port now shown as
    // "0".
    form->cboSetName->setCurrentIndex(1);
    EXPECT_EQ(form->txtServer->text(), QStringLiteral("edited.example"));
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
}

TEST_F(SettingsTest, MenuDismissedStoresTheFieldsAndChangesNothingElse) {
    givenProfiles({profileA(), profileB()});
    auto form = openWindow();
    typeInto(form->txtPort, QString());
    // Apply is disabled by hand, so if it turns on again, the dismissed menu must have caused an
    // edit.
    form->cmdCange->setEnabled(false);
    // An index of -1 closes the menu without choosing a command. The fields are still stored: the
    // empty port becomes 0.
    useProfileMenu(*form, -1);
    EXPECT_EQ(form->txtPort->text(), QStringLiteral("0"));
    EXPECT_EQ(form->editProfiles()[0].Port, 0);
    EXPECT_TRUE(form->cmdCange->isEnabled()) << "putting 0 into the box is an edit";
    EXPECT_EQ(form->cboSetName->count(), 2);
}

// These commands are chosen with the mouse rather than called directly. Deleting B (selected at 1)
// leaves index 0 selected, so the rename that follows renames A.
TEST_F(SettingsTest, MenuPicksDeleteAndRenameWithTheMouse) {
    givenProfiles(threeProfiles(), 1);
    auto form = openWindow();
    boxes.expectMessage(ui::qt::vbYes);
    useProfileMenu(*form, 1);
    EXPECT_EQ(entriesOf(*form->cboSetName), (QStringList{profileA().name, profileC().name}));
    boxes.expectInput(QStringLiteral("First"));
    useProfileMenu(*form, 0);
    EXPECT_EQ(form->cboSetName->itemText(0), QStringLiteral("First"));
}

// Whatever the commands did, Cancel leaves the program and the settings file as they were.
TEST_F(SettingsTest, CancelAfterListCommandsLeavesEverythingAsItWas) {
    using Steps = std::function<void(ScriptedMessages&, frmSet&)>;
    // Each case runs its steps on a fresh fixture and window, then presses Cancel.
    const struct {
        const char* name;
        Steps steps;
    } cases[] = {
        {"add",
         [](ScriptedMessages& script, frmSet& f) {
             script.expectInput(QStringLiteral("D"));
             f.mnuProfileItem_Click(3);
         }},
        {"delete",
         [](ScriptedMessages& script, frmSet& f) {
             script.expectMessage(ui::qt::vbYes);
             f.mnuProfileItem_Click(1);
         }},
        {"rename",
         [](ScriptedMessages& script, frmSet& f) {
             script.expectInput(QStringLiteral("Renamed"));
             f.mnuProfileItem_Click(0);
         }},
        {"delete all, add one",
         [](ScriptedMessages& script, frmSet& f) {
             // Each delete removes the selected profile, so three deletes empty the list before
             // the add.
             for (int i = 0; i < 3; ++i) {
                 script.expectMessage(ui::qt::vbYes);
                 f.mnuProfileItem_Click(1);
             }
             script.expectInput(QStringLiteral("Only"));
             f.mnuProfileItem_Click(3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givenProfiles(threeProfiles(), 1, QStringLiteral("/srv/wwwc.ini"));
        // The file's bytes are taken before the window opens. The records are read after it opens,
        // so opening the window alone must not change them either.
        const QByteArray bytes = dir.read(QStringLiteral("trelvy.ini"));
        auto form = openWindow();
        const QVector<ProfileRecord> profiles = recordsInFile();
        c.steps(boxes, *form);
        click(form->cmdCancel);

        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        // After Cancel, the file bytes, the records, the three main entries, the selection at 1
        // and the enabled main controls must all match the starting state.
        EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), bytes);
        EXPECT_EQ(settings.names.size() - 1, 2);
        EXPECT_EQ(recordsInFile(), profiles);
        EXPECT_EQ(mainEntries(), (QStringList{profileA().name, profileB().name, profileC().name}));
        EXPECT_EQ(mainList->currentIndex(), 1);
        EXPECT_TRUE(mainList->isEnabled());
        EXPECT_TRUE(mainChange->isEnabled());
    }
}

// The window's profile count comes from the main list, so MaxProfiles names are enough without
// writing any sections.
TEST_F(SettingsTest, AddBeyondTheTablesLimitIsRefusedWithAMessage) {
    // The main list alone decides how many profiles the window opens with; their sections
    // need not exist.
    QStringList names;
    for (int i = 0; i < frmSet::MaxProfiles; ++i)
        names.append(QString::number(i));
    mainList->addItems(names);
    mainList->setCurrentIndex(0);
    auto form = openWindow();
    ASSERT_EQ(form->editProfiles().size(), frmSet::MaxProfiles);
    boxes.expectMessage(ui::qt::vbOK);
    form->mnuProfileItem_Click(3);
    EXPECT_EQ(lastMessage().style, ui::qt::vbExclamation);
    // The refusal is checked only for its warning style and for the number 32768 in its text.
    EXPECT_TRUE(lastMessage().text.contains(QStringLiteral("32768")));
    // The list stays at MaxProfiles entries and Apply stays disabled, so the refused add changes
    // nothing.
    EXPECT_EQ(form->cboSetName->count(), frmSet::MaxProfiles);
    EXPECT_FALSE(form->cmdCange->isEnabled());
}

namespace {

// WWWC's [PROXY] as a Japanese WWWC keeps it, in CP932: ソ ends in the byte of a backslash.
const QByteArray kJapaneseWwwcIni = "; WWWC\r\n[PROXY]\r\nProxy=1\r\n"
                                    "pServer=\x83\x76\x83\x8d\x83\x4c\x83\x56.example\r\n"
                                    "pPort=8080\r\npNoCache=1\r\npUsePass=1\r\n"
                                    "pUser=\x93\xfa\x96\x7b\x8c\xea\x83\x86\x81\x5b\x83\x55\x81\x5b"
                                    "\r\npPass=\x94\xe9\x96\xa7\x83\x5c\r\n";
// This is the record the bytes above must produce. Its fields are positional in ProfileRecord's
// member order, matching the order the form fields are checked: proxy, server, port, cache,
// password flag, user, password.
const ProfileRecord kJapaneseRecord{1,
                                    QStringLiteral("プロキシ.example"),
                                    8080,
                                    1,
                                    1,
                                    QStringLiteral("日本語ユーザー"),
                                    QStringLiteral("秘密ソ")};

} // namespace

// Under a Japanese locale WWWC's file is CP932, whatever trelvy.ini's codeset: the seven values
// come over as WWWC reads them and go into trelvy.ini in its own codeset on Apply.
TEST_F(SettingsTest, AddFromCurrentSettingsTakesWwwcsValuesIntoANewProfile) {
    // WWWC's file is CP932 in both cases. Only trelvy.ini's codeset changes, and with it the bytes
    // expected for the stored user.
    const struct {
        const char* codeset; // trelvy.ini's
        QByteArray user;     // 日本語ユーザー as trelvy.ini stores it
    } cases[] = {
        {"UTF-8", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\xa6\xe3\x83\xbc\xe3\x82\xb6"
                  "\xe3\x83\xbc"},
        {"CP932", "\x93\xfa\x96\x7b\x8c\xea\x83\x86\x81\x5b\x83\x55\x81\x5b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset);
        platform::posix::setOwnCodesetForTesting(c.codeset);
        platform::posix::setWwwcCodesetForTesting("CP932");
        // dir.write returns the file's path, which becomes the stored WWWC path.
        const QString wwwcIni = dir.write(QStringLiteral("wwwc.ini"), kJapaneseWwwcIni);
        givenProfiles({profileA(), profileB()}, 1, wwwcIni);
        const QByteArray before = dir.read(QStringLiteral("trelvy.ini"));
        auto form = openWindow();
        boxes.expectInput(QStringLiteral("現在の設定"));
        // Item 4 adds from current settings. It asks for a name with the same texts as plain add.
        useProfileMenu(*form, 4);
        EXPECT_EQ(lastInput().text, ui::qt::qtText(core::strings::Str4002));
        EXPECT_EQ(lastInput().title, ui::qt::qtText(core::strings::Str4004));
        EXPECT_TRUE(lastInput().defaultText.isEmpty());

        EXPECT_EQ(
            entriesOf(*form->cboSetName),
            (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("現在の設定")}));
        EXPECT_EQ(form->cboSetName->currentIndex(), 2);
        EXPECT_TRUE(form->chkUseProxy->isChecked());
        EXPECT_EQ(form->txtServer->text(), kJapaneseRecord.Server);
        EXPECT_EQ(form->txtPort->text(), QStringLiteral("8080"));
        EXPECT_TRUE(form->chkUseChach->isChecked());
        EXPECT_TRUE(form->chkUsePass->isChecked());
        EXPECT_EQ(form->txtUser->text(), kJapaneseRecord.User);
        EXPECT_EQ(form->txtPass->text(), kJapaneseRecord.Pass);
        EXPECT_TRUE(form->txtUser->isEnabled());
        EXPECT_TRUE(form->cmdCange->isEnabled());
        // Taking in WWWC's values fills the form only. trelvy.ini must be byte-for-byte unchanged
        // until Apply.
        EXPECT_EQ(dir.read(QStringLiteral("trelvy.ini")), before) << "saved on Apply only";

        click(form->cmdCange);
        EXPECT_EQ(profilesInFile(),
                  (std::vector<NamedProfile>{
                      profileA(), profileB(), {QStringLiteral("現在の設定"), kJapaneseRecord}}));
        // The exact "pUser=" line must appear in the byte form expected for trelvy.ini's codeset
        // in this case.
        EXPECT_TRUE(dir.read(QStringLiteral("trelvy.ini")).contains("pUser=" + c.user + "\r\n"));
        EXPECT_EQ(mainEntries().last(), QStringLiteral("現在の設定"));
        // WWWC's own file is only read, never rewritten.
        EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), kJapaneseWwwcIni);
    }
}

// Without WWWC's file there is nothing to take in: the switch's message, and no name is asked.
TEST_F(SettingsTest, AddFromCurrentSettingsWithoutWwwcIniSaysSo) {
    // A stored path to a missing file shows Str3001 and Str3002 joined. An empty stored path shows
    // Str3002 alone. Both cases use the critical style and ask for no name.
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"no file there", dir.path(QStringLiteral("missing/wwwc.ini")),
         ui::qt::qtText(core::joinLines(core::strings::Str3001, core::strings::Str3002))},
        {"no path stored", QString(), ui::qt::qtText(core::strings::Str3002)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givenProfiles({profileA()}, 0, c.path);
        auto form = openWindow();
        boxes.expectMessage(ui::qt::vbOK);
        form->mnuProfileItem_Click(4);
        EXPECT_EQ(lastMessage().text, c.message);
        EXPECT_EQ(lastMessage().style, ui::qt::vbCritical);
        EXPECT_TRUE(boxes.inputs().empty());
        EXPECT_EQ(entriesOf(*form->cboSetName), QStringList{QStringLiteral("A")});
        EXPECT_FALSE(form->cmdCange->isEnabled());
    }
}

// The name is taken as 追加(A)... takes it: the same answers add the same entries or give the
// same messages.
TEST_F(SettingsTest, AddFromCurrentSettingsTakesNamesAsAddDoes) {
    // A minimal WWWC file with only a server is enough for item 4 to reach the name prompt.
    const QString wwwcIni = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\r\npServer=p\r\n");
    const struct {
        const char* name;
        QString answer;
        bool added;
    } cases[] = {
        {"a name another profile has", QStringLiteral("A"), true},
        {"a line break", QStringLiteral("two\nlines"), false},
        {"cancelled", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QStringList> entries;
        std::vector<QString> messages;
        // The same answer is given to add (3) and add-from-current (4), each on a fresh fixture,
        // and their results are compared.
        for (const qint16 item : {3, 4}) {
            givenProfiles({profileA()}, 0, wwwcIni);
            // The message count is taken before the command, so only a message this command shows
            // is read back.
            const std::size_t shown = boxes.messages().size();
            auto form = openWindow();
            boxes.expectInput(c.answer);
            // Only a refused, non-empty answer shows a warning. A cancelled (empty) answer shows
            // none.
            if (!c.added && !c.answer.isEmpty())
                boxes.expectMessage(ui::qt::vbOK);
            form->mnuProfileItem_Click(item);
            entries.push_back(entriesOf(*form->cboSetName));
            messages.push_back(boxes.messages().size() > shown ? lastMessage().text : QString());
            EXPECT_EQ(form->cmdCange->isEnabled(), c.added) << item;
        }
        EXPECT_EQ(entries[1], entries[0]);
        EXPECT_EQ(messages[1], messages[0]);
        // A successful add gives two entries, A and the new one. Otherwise only A remains.
        EXPECT_EQ(entries[1].size(), c.added ? 2 : 1);
    }
}

} // namespace ui::qt
