#include "SettingsFixture.h"

#include "ui/qt/frmMain.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRegularExpression>

namespace ui::qt {

namespace {

// What a screen reader announces for a control. A list's own name is its current entry on
// Linux; its caption comes through the label that names it.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return {};
    if (qobject_cast<QComboBox*>(widget)) {
        for (const auto& [label, relation] : iface->relations(QAccessible::Label))
            return label->text(QAccessible::Name)
                .remove(QStringLiteral("(N)"))
                .remove(QRegularExpression(QStringLiteral("\\s*:$")));
        return {};
    }
    return iface->text(QAccessible::Name);
}

// Screen readers read every control by its Japanese caption, without access-key marks.
TEST_F(SettingsTest, EveryControlHasItsCaptionAsAccessibleName) {
    givenProfiles(threeProfiles());
    auto form = openWindow();
    const std::pair<QWidget*, const char*> settings[] = {
        {form->txtWWWC, "wwwc.ini"},
        {form->cmdRef, "wwwc.ini の選択"},
        {form->cboSetName, "設定名"},
        {form->cmdMenu, "構成"},
        {form->chkUseProxy, "プロキシを使用する"},
        {form->txtServer, "サーバ"},
        {form->txtPort, "ポート"},
        {form->chkUseChach, "プロキシのキャッシュは使用しない"},
        {form->chkUsePass, "このプロキシはユーザー認証が必要"},
        {form->txtUser, "ユーザ"},
        {form->txtPass, "パスワード"},
        {form->cmdOK, "OK"},
        {form->cmdCancel, "キャンセル"},
        {form->cmdCange, "適用"}};
    for (const auto& [widget, name] : settings)
        EXPECT_EQ(spokenName(widget), QString::fromUtf8(name)) << name;

    frmMain main;
    const std::pair<QWidget*, const char*> mainWindow[] = {
        {main.cboSetName, "設定名"}, {main.cmdChange, "変更"}, {main.cmdSet, "設定..."}};
    for (const auto& [widget, name] : mainWindow)
        EXPECT_EQ(spokenName(widget), QString::fromUtf8(name)) << name;
}

} // namespace

} // namespace ui::qt
