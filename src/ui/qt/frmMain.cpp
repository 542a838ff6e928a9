#include "ui/qt/frmMain.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/StringTable.h"
#include "core/WindowPlacement.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/SettingsLocation.h"
#include "ui/qt/ListClickGuard.h"
#include "ui/qt/ProgramIcon.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTwips.h"
#include "ui/qt/frmSet.h"
#include "ui/qt/modMain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ui::qt {

using ui::qt::twipsRect;

namespace {

// The version labels' face; IPAPGothic stands in where the Windows font is missing.
QFont versionFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    font.setPointSizeF(8.25);
    return font;
}

// Fonts with taller lines than the Windows face would push the second line of the version
// text below the window's edge: step the size down until both lines fit.
void fitToClientArea(QLabel& label, int clientHeight) {
    QFont font = label.font();
    const int lines = label.text().count(QLatin1Char('\n')) + 1;
    const int room = clientHeight - label.y();
    while (font.pointSizeF() > 6 && QFontMetrics(font).lineSpacing() * lines > room)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label.setFont(font);
}

} // namespace

frmMain::frmMain(QString appPath, QWidget* parent)
    : QWidget(parent), m_appPath(std::move(appPath)) {
    setWindowTitle(ui::qt::qtText(core::strings::Str4005));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ui::qt::programIcon());
    setFixedSize(ui::qt::twipsToPixelsX(3900), ui::qt::twipsToPixelsY(1440));

    lbl_1 = new QLabel(QStringLiteral("設定名(&N) :"), this);
    lbl_1->setGeometry(twipsRect(240, 240, 975, 195));
    cboSetName = new QComboBox(this);
    cboSetName->setGeometry(twipsRect(1260, 180, 2415, 300));
    lbl_1->setBuddy(cboSetName);
    cmdChange = new QPushButton(QStringLiteral("変更(&C)"), this);
    cmdChange->setGeometry(twipsRect(1680, 600, 975, 375));
    cmdChange->setDefault(true);
    cmdSet = new QPushButton(QStringLiteral("設定(&S)..."), this);
    cmdSet->setGeometry(twipsRect(2700, 600, 975, 375));

    // An offset pair: the highlight-coloured copy shows at the upper left edges of the text.
    const QPoint origins[2] = {ui::qt::twipsPoint(60, 1080), ui::qt::twipsPoint(75, 1095)};
    for (int i = 0; i < 2; ++i) {
        lblVersion[i] = new QLabel(this);
        lblVersion[i]->setFont(versionFont());
        lblVersion[i]->move(origins[i]);
    }
    QPalette highlight = lblVersion[0]->palette();
    highlight.setColor(QPalette::WindowText, ui::qt::systemColor(20));
    lblVersion[0]->setPalette(highlight);
    lblVersion[1]->setAttribute(Qt::WA_TranslucentBackground);
    lblVersion[1]->raise();

    // The list opens over 変更: the second click of a double click on an entry must not press it.
    new ui::qt::ListClickGuard(cboSetName, this);

    setTabOrder(cboSetName, cmdChange);
    setTabOrder(cmdChange, cmdSet);
    for (QWidget* passive : {static_cast<QWidget*>(lbl_1), static_cast<QWidget*>(lblVersion[0]),
                             static_cast<QWidget*>(lblVersion[1])})
        passive->setFocusPolicy(Qt::NoFocus);
    // Screen readers read the captions without their access-key marks.
    cboSetName->setAccessibleName(QStringLiteral("設定名"));
    cmdChange->setAccessibleName(QStringLiteral("変更"));
    cmdSet->setAccessibleName(QStringLiteral("設定..."));

    connect(cmdChange, &QPushButton::clicked, this, &frmMain::cmdChange_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmMain::cmdSet_Click);
}

frmMain::~frmMain() = default;

void frmMain::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void frmMain::Unload() {
    if (!m_loaded)
        return;
    Form_QueryUnload();
    m_loaded = false;
    hide();
    emit unloaded();
}

void frmMain::Form_Load() {
    const QString version = ui::qt::qtText(core::strings::Str2001) +
                            ui::qt::qtText(core::strings::CrLf) +
                            ui::qt::qtText(core::strings::Str2002);
    for (QLabel* label : lblVersion)
        label->setText(
            QString(version).replace(ui::qt::qtText(core::strings::CrLf), QStringLiteral("\n")));

    const core::Path settingsPath = platform::posix::settingsFilePath(ui::qt::corePath(m_appPath));
    const QString iniPath = ui::qt::qtPath(settingsPath);
    // The window then opens with an empty list; the engine writes no file it cannot read, so
    // neither the position nor Apply can overwrite it.
    if (platform::posix::processIniStore().fileState(settingsPath) ==
        core::IniFileState::Unreadable)
        ui::qt::MsgBox(ui::qt::qtText(core::strings::Str6003) +
                           ui::qt::qtText(core::strings::CrLf) + iniPath,
                       ui::qt::vbCritical);

    m_settings = AppSettings::load(iniPath);
    moveToStoredPosition();
    cboSetName->addItems(m_settings->names);

    if (m_settings->names.isEmpty()) {
        cmdChange->setEnabled(false);
        cboSetName->setEnabled(false);
    } else {
        cboSetName->setCurrentIndex(0);
    }
}

void frmMain::moveToStoredPosition() {
    const core::IniView ini(platform::posix::processIniStore(),
                            ui::qt::corePath(m_settings->iniPath), platform::posix::ownCodePage());
    // An absent key keeps the place the window system gives.
    if (const auto target = modMain::storedPosition(
            ui::qt::qtText(ini.readText(core::iniLayout::winPos, core::iniLayout::left)),
            ui::qt::qtText(ini.readText(core::iniLayout::winPos, core::iniLayout::top)),
            frameGeometry().size(), pos(), modMain::toolkitScreens())) {
        move(modMain::besideOtherCopies(*target, frameGeometry().size()));
        m_placed = true;
    }
}

void frmMain::Form_QueryUnload() {
    if (m_settings && m_placed && !isMinimized() && !isMaximized()) {
        const QPoint position = pos();
        const core::Path path = ui::qt::corePath(m_settings->iniPath);
        core::IniStore& store = platform::posix::processIniStore();
        store.writeValue(
            path, core::iniLayout::winPos, core::iniLayout::left,
            core::coordinateText(static_cast<float>(ui::qt::pixelsToTwipsX(position.x()))));
        store.writeValue(
            path, core::iniLayout::winPos, core::iniLayout::top,
            core::coordinateText(static_cast<float>(ui::qt::pixelsToTwipsY(position.y()))));
    }
    m_settings.reset();
}

void frmMain::PushButton() {
    cmdChange_Click();
}

void frmMain::cmdChange_Click() {
    if (!m_settings)
        return;
    const modMain::SwitchResult result =
        modMain::changeProfile(*m_settings, cboSetName->currentIndex(), m_silent);
    if (result == modMain::SwitchResult::NotSwitched)
        return;
    // Refusing to let WWWC be closed, or a WWWC that stays, ends the program as at start.
    m_switchSucceeded = result == modMain::SwitchResult::Switched;
    Unload();
}

void frmMain::cmdSet_Click() {
    if (!m_settings)
        return;
    frmSet form(*m_settings, cboSetName->currentIndex(), this);
    connect(&form, &frmSet::profilesApplied, this, &frmMain::showAppliedProfiles);
    modMain::ShowFormOver(form, *this);
}

void frmMain::showAppliedProfiles(const QStringList& names, int current) {
    cboSetName->clear();
    cboSetName->addItems(names);
    cboSetName->setCurrentIndex(current);
    cmdChange->setEnabled(!names.isEmpty());
    cboSetName->setEnabled(!names.isEmpty());
}

void frmMain::closeEvent(QCloseEvent* event) {
    Unload();
    event->accept();
}

void frmMain::showEvent(QShowEvent* event) {
    // Sized to their text only when seen: laying out text loads fonts, which a command-line
    // switch never needs.
    // The pair shares one size, fitted for the lower copy, so the copies stay one offset apart.
    fitToClientArea(*lblVersion[1], height());
    for (QLabel* label : lblVersion) {
        label->setFont(lblVersion[1]->font());
        label->adjustSize();
    }
    m_placed = true;
    QWidget::showEvent(event);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button, unless the focus is on another button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == cmdSet)
            cmdSet->click();
        else if (cmdChange->isEnabled())
            cmdChange->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ui::qt
