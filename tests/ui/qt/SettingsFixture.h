#pragma once

#include "support/Printers.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "ui/qt/frmMain.h"
#include "ui/qt/frmSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace ui::qt {

inline void PrintTo(const ProfileRecord& r, std::ostream* os) {
    *os << "{" << r.UseProxy << ", " << r.Server.toStdString() << ", " << r.Port << ", "
        << r.NoCache << ", " << r.UsePass << ", " << r.User.toStdString() << ", "
        << r.Pass.toStdString() << "}";
}

struct NamedProfile {
    QString name;
    ProfileRecord record;
    bool operator==(const NamedProfile&) const = default;
};

inline void PrintTo(const NamedProfile& p, std::ostream* os) {
    *os << p.name.toStdString() << ": ";
    PrintTo(p.record, os);
}

// Three profiles with every field in use, told apart by every value.
inline NamedProfile profileA() {
    return {QStringLiteral("A"),
            {1, QStringLiteral("proxy-a.example"), 8080, 0, 1, QStringLiteral("alice"),
             QStringLiteral("pw-a")}};
}
inline NamedProfile profileB() {
    return {QStringLiteral("B"), {0, QStringLiteral("proxy-b.example"), 80, 1, 0, {}, {}}};
}
inline NamedProfile profileC() {
    return {QStringLiteral("会社 C"),
            {1, QStringLiteral("proxy-c.example"), -1, 0, 0, QStringLiteral("carol"),
             QStringLiteral("pw c")}};
}
inline std::vector<NamedProfile> threeProfiles() {
    return {profileA(), profileB(), profileC()};
}

// A settings window owned by a main window that has not run its load step, wired as the
// Settings button wires it, with trelvy.ini in a scratch folder and every message box answered
// from a script.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest();
    ~SettingsTest() override;

    // Writes iniPath holding these profiles and fills the main window's list as its load
    // step does, with entry `selected` chosen.
    void givenProfiles(const std::vector<NamedProfile>& profiles, int selected = 0,
                       const QString& wwwcPath = {});
    // Writes iniPath holding these profiles, and nothing else: another copy's save.
    void writeProfiles(const std::vector<NamedProfile>& profiles, const QString& wwwcPath = {});
    // Loads the window over the main window's list (settings.names) and shows it (without a modal
    // loop), as the main window would.
    std::unique_ptr<frmSet> openWindow();

    // What trelvy.ini holds, read through a fresh INI object.
    std::vector<NamedProfile> profilesInFile() const;
    QVector<ProfileRecord> recordsInFile() const;
    QString fileValue(const QString& section, const QString& key) const;
    QStringList sectionsInFile() const;
    QStringList keysInFile(const QString& section) const;
    QStringList mainEntries() const;
    // The last message or input box shown; a failure when there was none.
    ScriptedMessages::Shown lastMessage() const;
    ScriptedMessages::Shown lastInput() const;

    // Clicks a check box or button where a user would: on its box or caption.
    static void click(QWidget* control);
    static void typeInto(QLineEdit* box, const QString& text);
    // Presses the menu button and picks item `item` of the pop-up menu with the mouse, or
    // dismisses the menu with Escape when item is -1. Returns where the menu opened, in global
    // coordinates.
    static QPoint useProfileMenu(frmSet& form, int item);

    TempDir dir;
    QString iniPath;
    // What the main window's load step read, as the window is handed it.
    AppSettings settings;
    frmMain owner;
    // The main window's profile list and Change button.
    QComboBox* mainList = nullptr;
    QPushButton* mainChange = nullptr;
    ScriptedMessages boxes;
};

} // namespace ui::qt
