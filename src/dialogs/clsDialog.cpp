#include "dialogs/clsDialog.h"

#include "dialogs/DialogBackend.h"

#include <QDir>

// What each dialog is handed and what its answer leaves in the properties is the core's
// (core::clsDialog), shared with the Windows build; here the properties change between Qt's
// strings and the core's text, NULs and all.

namespace {

QString qt(const core::Text& text) {
    return QString::fromStdU16String(text);
}

core::Text text(const QString& string) {
    return string.toStdU16String();
}

// The backend in use when a dialog is shown, not when the object was made: a test may put its
// script in place after the window holding the object exists.
class InstalledBackend final : public core::DialogBackend {
public:
    int getOpenFileName(core::OpenFileNameRecord& ofn) override {
        return platform::dialogBackend().getOpenFileName(ofn);
    }
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override {
        return platform::dialogBackend().getOpenFileNamePreview(ofn);
    }
    int chooseColor(core::ChooseColorRecord& cc) override {
        return platform::dialogBackend().chooseColor(cc);
    }
    int chooseFont(core::ChooseFontRecord& cf) override {
        return platform::dialogBackend().chooseFont(cf);
    }
    int pickIconDlg(core::PickIconRecord& pick) override {
        return platform::dialogBackend().pickIconDlg(pick);
    }
    int logPixelsY(core::WindowId hwnd) override {
        return platform::dialogBackend().logPixelsY(hwnd);
    }
    int getVersionEx(core::OsVersionInfo& info) override {
        return platform::dialogBackend().getVersionEx(info);
    }
};

InstalledBackend g_installedBackend;

} // namespace

clsDialog::clsDialog()
    : m_dialog(g_installedBackend, text(QDir::toNativeSeparators(QDir::currentPath()))) {}

void clsDialog::hWnd(qint32 lngNewValue) {
    m_dialog.hWnd(lngNewValue);
}
QString clsDialog::FileName() const {
    return qt(m_dialog.FileName());
}
void clsDialog::FileName(const QString& strNewValue) {
    m_dialog.FileName(text(strNewValue));
}
void clsDialog::Filter(const QString& strNewValue) {
    m_dialog.Filter(text(strNewValue));
}
void clsDialog::CurrentDir(const QString& strNewValue) {
    m_dialog.CurrentDir(text(strNewValue));
}
void clsDialog::Title(const QString& strNewValue) {
    m_dialog.Title(text(strNewValue));
}
void clsDialog::ShowOpen() {
    m_dialog.ShowOpen();
}
void clsDialog::ShowPrevOpen() {
    m_dialog.ShowPrevOpen();
}
qint32 clsDialog::Color() const {
    return m_dialog.Color();
}
void clsDialog::Color(qint32 lngNewValue) {
    m_dialog.Color(lngNewValue);
}
void clsDialog::ShowColor() {
    m_dialog.ShowColor();
}
QString clsDialog::FontName() const {
    return qt(m_dialog.FontName());
}
void clsDialog::FontName(const QString& strNewValue) {
    m_dialog.FontName(text(strNewValue));
}
qint32 clsDialog::FontSize() const {
    return m_dialog.FontSize();
}
void clsDialog::FontSize(qint32 lngNewValue) {
    m_dialog.FontSize(lngNewValue);
}
bool clsDialog::FontBold() const {
    return m_dialog.FontBold();
}
void clsDialog::FontBold(bool bolNewValue) {
    m_dialog.FontBold(bolNewValue);
}
bool clsDialog::FontItalic() const {
    return m_dialog.FontItalic();
}
void clsDialog::FontItalic(bool bolNewValue) {
    m_dialog.FontItalic(bolNewValue);
}
bool clsDialog::FontStrikethru() const {
    return m_dialog.FontStrikethru();
}
void clsDialog::FontStrikethru(bool bolNewValue) {
    m_dialog.FontStrikethru(bolNewValue);
}
bool clsDialog::FontUnderline() const {
    return m_dialog.FontUnderline();
}
void clsDialog::FontUnderline(bool bolNewValue) {
    m_dialog.FontUnderline(bolNewValue);
}
qint32 clsDialog::Max() const {
    return m_dialog.Max();
}
void clsDialog::Max(qint32 lngNewValue) {
    m_dialog.Max(lngNewValue);
}
qint32 clsDialog::Min() const {
    return m_dialog.Min();
}
void clsDialog::Min(qint32 lngNewValue) {
    m_dialog.Min(lngNewValue);
}
void clsDialog::ShowFont() {
    m_dialog.ShowFont();
}
QString clsDialog::IconFile() const {
    return qt(m_dialog.IconFile());
}
void clsDialog::IconFile(const QString& strNewValue) {
    m_dialog.IconFile(text(strNewValue));
}
qint32 clsDialog::IconIndex() const {
    return m_dialog.IconIndex();
}
void clsDialog::IconIndex(qint32 lngNewValue) {
    m_dialog.IconIndex(lngNewValue);
}
void clsDialog::ShowIcon() {
    m_dialog.ShowIcon();
}

QString clsDialog::ReplaceAll(QString& expression, const QString& find,
                              const QString& replacewith) {
    core::Text changed = text(expression);
    core::clsDialog::ReplaceAll(changed, text(find), text(replacewith));
    expression = qt(changed);
    return expression;
}
