#include "ui/qt/frmSet.h"

#include "core/IniView.h"
#include "core/StringTable.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/ListClickGuard.h"
#include "ui/qt/OneLineFilter.h"
#include "ui/qt/PasswordMaskStyle.h"
#include "ui/qt/PortValidator.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTwips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace ui::qt {

using ui::qt::systemColor;
using ui::qt::twipsRect;

namespace {

// A 3-D line of the layout table: one pixel thick, in a system colour.
QWidget* makeLine(QWidget* parent, int x1, int y, int x2, int colour) {
    auto* line = new QWidget(parent);
    QRect rect = twipsRect(x1, y, x2 - x1, 0);
    rect.setHeight(1);
    line->setGeometry(rect);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, systemColor(colour));
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

// The control of each row of core::proxyKeys, in its order: a flag's check box, or another
// value's box with its caption (an index in lbl_1).
struct FieldControl {
    QCheckBox* frmSet::*check = nullptr;
    QLineEdit* frmSet::*box = nullptr;
    std::size_t caption = 0;
};
constexpr std::array<FieldControl, core::proxyKeys.size()> kFields = {{
    {&frmSet::chkUseProxy},
    {nullptr, &frmSet::txtServer, 1},
    {nullptr, &frmSet::txtPort, 2},
    {&frmSet::chkUseChach},
    {&frmSet::chkUsePass},
    {nullptr, &frmSet::txtUser, 3},
    {nullptr, &frmSet::txtPass, 4},
}};

constexpr bool everyRowHasItsControl() {
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const FieldControl& field = kFields[k];
        const bool fits = core::proxyKeys[k].kind == core::ValueKind::Flag
                              ? field.check && !field.box
                              : field.box && !field.check && field.caption > 0 &&
                                    field.caption < std::tuple_size_v<decltype(frmSet::lbl_1)>;
        if (!fits)
            return false;
    }
    return true;
}
static_assert(everyRowHasItsControl(),
              "each row of core::proxyKeys needs its control in the settings window");

} // namespace

frmSet::frmSet(AppSettings& settings, int current, QWidget* owner)
    : QDialog(owner), m_settings(settings) {
    buildControls();
    Form_Load(m_settings.names, current);
}

frmSet::~frmSet() = default;

void frmSet::buildControls() {
    setWindowTitle(QStringLiteral("Marovin For WWWC - 設定"));
    // A fixed dialog frame with a close box only; as an owned dialog it stays out of the task
    // bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ui::qt::twipsToPixelsX(5145), ui::qt::twipsToPixelsY(5115));

    lblPath = new QLabel(QStringLiteral("wwwc.ini :"), this);
    lblPath->setGeometry(twipsRect(240, 150, 795, 255));
    txtWWWC = new QLineEdit(this);
    txtWWWC->setGeometry(twipsRect(1200, 120, 3255, 315));
    // The path changes through "..." only: typed text would never be stored.
    txtWWWC->setReadOnly(true);
    cmdRef = new QPushButton(QStringLiteral("..."), this);
    cmdRef->setGeometry(twipsRect(4500, 120, 315, 315));
    lbl_1[0] = new QLabel(QStringLiteral("設定名(&N) :"), this);
    lbl_1[0]->setGeometry(twipsRect(240, 660, 915, 195));
    cboSetName = new QComboBox(this);
    cboSetName->setGeometry(twipsRect(1200, 600, 2415, 300));
    lbl_1[0]->setBuddy(cboSetName);
    cmdMenu = new QPushButton(QStringLiteral("構成(&N) >"), this);
    cmdMenu->setGeometry(twipsRect(3720, 600, 1095, 315));
    lin3D[0] = makeLine(this, 120, 1020, 4980, 17);
    lin3D[1] = makeLine(this, 120, 1035, 4980, 20);
    chkUseProxy = new QCheckBox(QStringLiteral("プロキシを使用する"), this);
    chkUseProxy->setGeometry(twipsRect(240, 1140, 2175, 315));
    lbl_1[1] = new QLabel(QStringLiteral("サーバ :"), this);
    lbl_1[1]->setGeometry(twipsRect(240, 1560, 795, 195));
    txtServer = new QLineEdit(this);
    txtServer->setGeometry(twipsRect(240, 1800, 3015, 285));
    lbl_1[2] = new QLabel(QStringLiteral("ポート :"), this);
    lbl_1[2]->setGeometry(twipsRect(3420, 1560, 795, 195));
    txtPort = new QLineEdit(QStringLiteral("0"), this);
    txtPort->setGeometry(twipsRect(3420, 1800, 1395, 285));
    txtPort->setValidator(new PortValidator(txtPort));
    chkUseChach = new QCheckBox(QStringLiteral("プロキシのキャッシュは使用しない"), this);
    chkUseChach->setGeometry(twipsRect(240, 2220, 3555, 315));
    chkUsePass = new QCheckBox(QStringLiteral("このプロキシはユーザー認証が必要"), this);
    chkUsePass->setGeometry(twipsRect(240, 2580, 3555, 315));
    lbl_1[3] = new QLabel(QStringLiteral("ユーザ :"), this);
    lbl_1[3]->setGeometry(twipsRect(240, 3000, 795, 195));
    txtUser = new QLineEdit(this);
    txtUser->setGeometry(twipsRect(240, 3240, 4575, 315));
    lbl_1[4] = new QLabel(QStringLiteral("パスワード :"), this);
    lbl_1[4]->setGeometry(twipsRect(240, 3720, 1095, 195));
    txtPass = new QLineEdit(this);
    txtPass->setGeometry(twipsRect(240, 3960, 4575, 315));
    txtPass->setEchoMode(QLineEdit::Password);
    auto* maskStyle = new PasswordMaskStyle;
    maskStyle->setParent(this);
    txtPass->setStyle(maskStyle);
    // These go to trelvy.ini and, on a switch, to wwwc.ini in WWWC's code page: the working
    // copy knows both.
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        if (core::proxyKeys[k].kind != core::ValueKind::Text)
            continue;
        QLineEdit* box = this->*kFields[k].box;
        const int key = static_cast<int>(k);
        box->setValidator(
            new ui::qt::OneLineFilter(box, [this, key](core::TextView text, std::size_t& cursor) {
                return m_edit ? m_edit->fieldInput(key, text, cursor)
                              : core::lineInput(text, cursor, {});
            }));
    }
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twipsRect(1020, 4500, 1215, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setGeometry(twipsRect(2340, 4500, 1215, 375));
    cmdCange = new QPushButton(QStringLiteral("適用(&A)"), this);
    cmdCange->setGeometry(twipsRect(3660, 4500, 1215, 375));

    // The table's widths were made for another font: a caption that needs more room runs on
    // to the right rather than losing its end.
    std::vector<QWidget*> fitted = {lblPath, lbl_1[0]};
    // Screen readers name each box after the caption beside it.
    std::vector<std::pair<QLabel*, QWidget*>> captions = {{lblPath, txtWWWC}};
    for (const FieldControl& field : kFields) {
        if (field.check) {
            fitted.push_back(this->*field.check);
        } else {
            fitted.push_back(lbl_1[field.caption]);
            captions.emplace_back(lbl_1[field.caption], this->*field.box);
        }
    }
    captions.emplace_back(lbl_1[0], cboSetName);
    for (QWidget* caption : fitted) {
        if (caption->sizeHint().width() > caption->width())
            caption->resize(caption->sizeHint().width(), caption->height());
    }

    for (const auto& [label, box] : captions) {
        if (box != cboSetName)
            label->setBuddy(box);
        // "設定名(&N) :" reads as 設定名.
        static const QRegularExpression decoration(QStringLiteral("\\(&.\\)|&|\\s*:$"));
        box->setAccessibleName(QString(label->text()).remove(decoration));
    }
    cmdRef->setAccessibleName(QStringLiteral("wwwc.ini の選択"));
    cmdMenu->setAccessibleName(QStringLiteral("構成"));
    cmdCange->setAccessibleName(QStringLiteral("適用"));

    mnuProfile = new QMenu(QStringLiteral("mnuProfile"), this);
    mnuProfileItem[0] = mnuProfile->addAction(QStringLiteral("名前の変更(&R)..."));
    mnuProfileItem[1] = mnuProfile->addAction(QStringLiteral("削除(&D)"));
    mnuProfileItem[2] = mnuProfile->addSeparator();
    // 追加(A)... stays the last item, where it has always been; the item that takes WWWC's
    // settings in comes just before it.
    mnuProfileItem[4] = mnuProfile->addAction(QStringLiteral("現在の設定から追加(&I)..."));
    mnuProfileItem[3] = mnuProfile->addAction(QStringLiteral("追加(A)..."));

    const std::array<QWidget*, 14> tabOrder = {
        txtWWWC,     cmdRef,     cboSetName, cmdMenu, chkUseProxy, txtServer, txtPort,
        chkUseChach, chkUsePass, txtUser,    txtPass, cmdOK,       cmdCancel, cmdCange};
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The list opens over the proxy box: the second click of a double click on an entry must
    // not tick it.
    new ui::qt::ListClickGuard(cboSetName, this);
    connect(cboSetName, &QComboBox::currentIndexChanged, this, &frmSet::cboSetName_IndexChanged);
    cboSetName->installEventFilter(this);
    connect(cmdMenu, &QPushButton::clicked, this, &frmSet::cmdMenu_Click);
    // A box of the enabling rule, another box, a text: each an edit.
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        if (!kFields[k].check)
            connect(this->*kFields[k].box, &QLineEdit::textChanged, this, &frmSet::txtField_Change);
        else if (core::enablesFields(k))
            connect(this->*kFields[k].check, &QCheckBox::toggled, this, &frmSet::chkUseProxy_Click);
        else
            connect(this->*kFields[k].check, &QCheckBox::toggled, this, &frmSet::chkUseChach_Click);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmSet::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSet::cmdCancel_Click);
    connect(cmdCange, &QPushButton::clicked, this, &frmSet::cmdCange_Click);
    connect(cmdRef, &QPushButton::clicked, this, &frmSet::cmdRef_Click);

    txtWWWC->setFocus();
}

void frmSet::Form_Load(const QStringList& names, int current) {
    txtWWWC->setText(m_settings.wwwcIniPath);
    const core::CodePage& codePage = platform::posix::ownCodePage();
    std::vector<core::Text> entries;
    entries.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names)
        entries.push_back(name.toStdU16String());
    // One record per entry, whatever the file held. The file is read without entries too: Apply
    // saves only over the file as it was read here.
    const core::ProfileStore stored = core::ProfileStore::load(
        core::IniView(platform::posix::processIniStore(), settingsPath(), codePage));
    m_edit.emplace(std::move(entries), stored, current, codePage, platform::posix::wwwcCodePage());
    m_commands.emplace(*m_edit, static_cast<core::SettingsWindow&>(*this),
                       platform::posix::processIniStore(), settingsPath(),
                       m_settings.iniPath.toStdU16String(),
                       m_settings.wwwcIniPath.toStdU16String());
    showWorkingCopy();
}

core::Path frmSet::settingsPath() const {
    return ui::qt::corePath(m_settings.iniPath);
}

void frmSet::showWorkingCopy() {
    {
        // The first entry added becomes the current one; the selection below shows it.
        const QSignalBlocker blocker(cboSetName);
        cboSetName->clear();
        for (const core::ProfileFields& profile : m_edit->profiles())
            cboSetName->addItem(ui::qt::qtText(profile.name));
    }
    m_showing = true;
    const std::vector<Control> listControls = {cboSetName, chkUseProxy, mnuProfileItem[0],
                                               mnuProfileItem[1]};
    if (m_edit->current() >= 0) {
        SetControlsEnabled(true, listControls);
        selectEntry(m_edit->current());
    } else {
        SetControlsEnabled(false, listControls);
        // The window looks as it does when opened without profiles.
        showProfile(-1);
    }
    chkUseProxy_Click();
    m_showing = false;
    syncApply();
}

QVector<ProfileRecord> frmSet::editProfiles() const {
    QVector<ProfileRecord> records;
    for (const core::ProfileFields& profile : m_edit->profiles()) {
        const auto& v = profile.values;
        records.append({static_cast<qint16>(core::portValue(v[0])), ui::qt::qtText(v[1]),
                        core::portValue(v[2]), static_cast<qint16>(core::portValue(v[3])),
                        static_cast<qint16>(core::portValue(v[4])), ui::qt::qtText(v[5]),
                        ui::qt::qtText(v[6])});
    }
    return records;
}

bool frmSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboSetName && event->type() == QEvent::FocusIn)
        cboSetName_GotFocus();
    return QDialog::eventFilter(watched, event);
}

void frmSet::cboSetName_GotFocus() {
    StoreProfileFields();
}

// The user chose another entry, by mouse, keyboard or wheel: the fields go back into the
// profile they were shown for before the new one is shown.
void frmSet::cboSetName_IndexChanged(int index) {
    if (m_edit->current() != index)
        StoreProfileFields();
    m_edit->select(index);
    cboSetName_Click();
}

// The program selects an entry; the list does not raise its handler when the index stays the
// same or while entries are added and removed, so the display is run here.
void frmSet::selectEntry(int index) {
    {
        const QSignalBlocker blocker(cboSetName);
        cboSetName->setCurrentIndex(index);
    }
    cboSetName_IndexChanged(cboSetName->currentIndex());
}

void frmSet::cboSetName_Click() {
    // Choosing another profile is not itself an edit.
    const bool showing = m_showing;
    m_showing = true;
    showProfile(cboSetName->currentIndex());
    m_showing = showing;
    syncApply();
}

void frmSet::showProfile(int index) {
    if (index >= m_edit->size())
        return;
    // No entry: the boxes as a window without profiles shows them, at the defaults.
    showFields(index < 0 ? defaultFields()
                         : m_edit->profiles()[static_cast<std::size_t>(index)].values);
}

std::array<core::Text, core::proxyKeys.size()> frmSet::defaultFields() {
    std::array<core::Text, core::proxyKeys.size()> values;
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = core::Text(core::proxyKeys[k].defaultValue.begin(),
                               core::proxyKeys[k].defaultValue.end());
    return values;
}

void frmSet::showFields(const std::array<core::Text, core::proxyKeys.size()>& values) {
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        if (kFields[k].check)
            (this->*kFields[k].check)->setChecked(core::flagSet(values[k]));
        else
            (this->*kFields[k].box)->setText(ui::qt::qtText(values[k]));
    }
}

std::vector<frmSet::Control> frmSet::fieldControls() const {
    std::vector<Control> controls;
    for (const FieldControl& field : kFields) {
        if (field.check) {
            controls.push_back(this->*field.check);
        } else {
            controls.push_back(lbl_1[field.caption]);
            controls.push_back(this->*field.box);
        }
    }
    return controls;
}

void frmSet::StoreProfileFields() {
    if (m_edit->current() < 0)
        return;
    // An empty or unfinished port stands for 0, and the box says so.
    if (txtPort->text().isEmpty() || txtPort->text() == QStringLiteral("-"))
        txtPort->setText(QStringLiteral("0"));
    const auto flag = [](const QCheckBox* box) {
        return core::Text(box->isChecked() ? u"1" : u"0");
    };
    std::array<core::Text, core::proxyKeys.size()> values;
    for (std::size_t k = 0; k < kFields.size(); ++k)
        values[k] = kFields[k].check ? flag(this->*kFields[k].check)
                                     : (this->*kFields[k].box)->text().toStdU16String();
    m_edit->storeFields(values);
}

void frmSet::markEdited() {
    if (!m_showing && m_edit)
        m_edit->edited();
    syncApply();
}

void frmSet::syncApply() {
    cmdCange->setEnabled(m_edit && m_edit->applyEnabled());
}

void frmSet::txtField_Change() {
    markEdited();
}

void frmSet::chkUseChach_Click() {
    markEdited();
}

void frmSet::chkUseProxy_Click() {
    enablingRule();
    markEdited();
}

// The proxy group lives with the proxy box, the authentication group with both boxes; clearing
// a box keeps the values of what it disables. Showing a profile sets the authentication box
// after the proxy box, so every row is asked each time.
void frmSet::enablingRule() {
    const auto enabled = core::enabledFields([this](std::size_t k) {
        return kFields[k].check && (this->*kFields[k].check)->isChecked();
    });
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        if (core::proxyKeys[k].enabledBy.empty())
            continue;
        if (kFields[k].check)
            SetControlsEnabled(enabled[k], {this->*kFields[k].check});
        else
            SetControlsEnabled(enabled[k], {lbl_1[kFields[k].caption], this->*kFields[k].box});
    }
}

void frmSet::SetControlsEnabled(bool enabled, const std::vector<Control>& controls) {
    for (const Control& control : controls) {
        if (QAction* const* action = std::get_if<QAction*>(&control)) {
            (*action)->setEnabled(enabled);
            continue;
        }
        QWidget* widget = std::get<QWidget*>(control);
        widget->setEnabled(enabled);
        if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, systemColor(enabled ? 5 : 15));
            box->setPalette(palette);
        }
    }
}

} // namespace ui::qt
