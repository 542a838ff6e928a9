#include "SettingsFixture.h"

#include "core/IniView.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ui::qt {

namespace {

// trelvy.ini as the program reads it.
core::IniView settingsFile(const QString& path) {
    return core::IniView(platform::posix::processIniStore(), ui::qt::corePath(path),
                         platform::posix::ownCodePage());
}

core::Bytes name(const core::IniView& ini, const QString& text) {
    return ini.codePage().encode(ui::qt::coreText(text)).value_or(core::Bytes());
}

QString value(const core::IniView& ini, const QString& section, const QString& key,
              const QString& fallback) {
    const std::optional<core::Bytes> stored = ini.read(name(ini, section), name(ini, key));
    return stored ? ui::qt::qtText(ini.codePage().decode(*stored)) : fallback;
}

} // namespace

SettingsTest::SettingsTest() {
    iniPath = dir.path(QStringLiteral("trelvy.ini"));
    settings.iniPath = iniPath;
    mainList = owner.cboSetName;
    mainChange = owner.cmdChange;
    mainList->setEnabled(false);
    mainChange->setEnabled(false);
}

SettingsTest::~SettingsTest() {
    platform::posix::setOwnCodesetForTesting({});
    platform::posix::setWwwcCodesetForTesting({});
}

void SettingsTest::givenProfiles(const std::vector<NamedProfile>& profiles, int selected,
                                 const QString& wwwcPath) {
    ASSERT_NO_FATAL_FAILURE(writeProfiles(profiles, wwwcPath));
    const auto count = static_cast<int>(profiles.size());
    settings.wwwcIniPath = wwwcPath;
    mainList->clear();
    for (const NamedProfile& p : profiles)
        mainList->addItem(p.name);
    mainList->setCurrentIndex(count > 0 ? selected : -1);
    mainList->setEnabled(count > 0);
    mainChange->setEnabled(count > 0);
}

void SettingsTest::writeProfiles(const std::vector<NamedProfile>& profiles,
                                 const QString& wwwcPath) {
    const auto count = static_cast<int>(profiles.size());
    QString text = QStringLiteral("[PROFILE]\r\nPROFILE.COUNT=%1\r\n").arg(count - 1);
    if (!wwwcPath.isEmpty())
        text += QStringLiteral("WWWC.INI=%1\r\n").arg(wwwcPath);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("PROFILE.%1=%2\r\n").arg(i).arg(profiles[i].name);
    for (int i = 0; i < count; ++i) {
        const ProfileRecord& r = profiles[i].record;
        text += QStringLiteral("\r\n[PROFILE.%1]\r\nProxy=%2\r\npServer=%3\r\npPort=%4\r\n"
                               "pNoCache=%5\r\npUsePass=%6\r\npUser=%7\r\npPass=%8\r\n")
                    .arg(i)
                    .arg(r.UseProxy)
                    .arg(r.Server)
                    .arg(r.Port)
                    .arg(r.NoCache)
                    .arg(r.UsePass)
                    .arg(r.User, r.Pass);
    }
    QFile file(iniPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
}

std::unique_ptr<frmSet> SettingsTest::openWindow() {
    settings.names = mainEntries();
    auto form = std::make_unique<frmSet>(settings, mainList->currentIndex(), &owner);
    QObject::connect(form.get(), &frmSet::profilesApplied, &owner, &frmMain::showAppliedProfiles);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

std::vector<NamedProfile> SettingsTest::profilesInFile() const {
    const core::IniView ini = settingsFile(iniPath);
    const QString profile = QStringLiteral("PROFILE");
    const int count = value(ini, profile, QStringLiteral("PROFILE.COUNT"), "-1").toInt() + 1;
    std::vector<NamedProfile> profiles;
    for (int i = 0; i < count; ++i) {
        const QString section = QStringLiteral("PROFILE.%1").arg(i);
        NamedProfile p;
        p.name = value(ini, profile, section, {});
        p.record.UseProxy = value(ini, section, QStringLiteral("Proxy"), "0").toShort();
        p.record.Server = value(ini, section, QStringLiteral("pServer"), {});
        p.record.Port = value(ini, section, QStringLiteral("pPort"), "0").toInt();
        p.record.NoCache = value(ini, section, QStringLiteral("pNoCache"), "0").toShort();
        p.record.UsePass = value(ini, section, QStringLiteral("pUsePass"), "0").toShort();
        p.record.User = value(ini, section, QStringLiteral("pUser"), {});
        p.record.Pass = value(ini, section, QStringLiteral("pPass"), {});
        profiles.push_back(p);
    }
    return profiles;
}

QVector<ProfileRecord> SettingsTest::recordsInFile() const {
    QVector<ProfileRecord> records;
    for (const NamedProfile& profile : profilesInFile())
        records.append(profile.record);
    return records;
}

QString SettingsTest::fileValue(const QString& section, const QString& key) const {
    return value(settingsFile(iniPath), section, key, QStringLiteral("<absent>"));
}

QStringList SettingsTest::sectionsInFile() const {
    const core::IniView ini = settingsFile(iniPath);
    QStringList names;
    for (const core::Bytes& section : ini.store().sectionNames(ini.path()))
        names.append(ui::qt::qtText(ini.codePage().decode(section)));
    return names;
}

QStringList SettingsTest::keysInFile(const QString& section) const {
    const core::IniView ini = settingsFile(iniPath);
    QStringList keys;
    for (const auto& entry : ini.store().sectionEntries(ini.path(), name(ini, section)))
        keys.append(ui::qt::qtText(ini.codePage().decode(entry.key)));
    return keys;
}

QStringList SettingsTest::mainEntries() const {
    QStringList entries;
    for (int i = 0; i < mainList->count(); ++i)
        entries.append(mainList->itemText(i));
    return entries;
}

ScriptedMessages::Shown SettingsTest::lastMessage() const {
    if (boxes.messages().empty()) {
        ADD_FAILURE() << "no message box was shown";
        return {};
    }
    return boxes.messages().back();
}

ScriptedMessages::Shown SettingsTest::lastInput() const {
    if (boxes.inputs().empty()) {
        ADD_FAILURE() << "no input box was shown";
        return {};
    }
    return boxes.inputs().back();
}

void SettingsTest::click(QWidget* control) {
    // A check box reacts on its box and caption only, so aim near the left edge.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
}

void SettingsTest::typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

QPoint SettingsTest::useProfileMenu(frmSet& form, int item) {
    QPoint openedAt;
    QPointer<QMenu> menu = form.mnuProfile;
    // Runs inside the menu's own loop, once it is on screen.
    QTimer::singleShot(0, [&openedAt, menu, item, &form] {
        if (!menu || !menu->isVisible()) {
            ADD_FAILURE() << "the profile menu did not open";
            return;
        }
        openedAt = menu->pos();
        if (item < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        const QPoint at = menu->actionGeometry(form.mnuProfileItem[item]).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    });
    // A menu left open would stall the test: close it after a while whatever happened.
    QTimer::singleShot(5000, [menu] {
        if (menu && menu->isVisible()) {
            ADD_FAILURE() << "the profile menu stayed open";
            menu->close();
        }
    });
    QTest::mouseClick(form.cmdMenu, Qt::LeftButton);
    return openedAt;
}

} // namespace ui::qt
