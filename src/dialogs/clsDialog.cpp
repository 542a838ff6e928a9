#include "dialogs/clsDialog.h"

#include "dialogs/DialogBackend.h"

#include <QDir>

// What each dialog is handed and what its answer leaves in the properties is the core's
// (core::clsDialog), shared with the Windows build; here the properties and records change
// between Qt's strings and the core's text, NULs and all.

namespace {

QString qt(const core::Text& text) {
    return QString::fromStdU16String(text);
}

core::Text text(const QString& string) {
    return string.toStdU16String();
}

platform::OpenFileNameRecord toQt(const core::OpenFileNameRecord& in) {
    platform::OpenFileNameRecord out;
    out.lStructSize = in.lStructSize;
    out.hwndOwner = in.hwndOwner;
    out.lpstrFilter = qt(in.lpstrFilter);
    out.nFilterIndex = in.nFilterIndex;
    out.lpstrFile = qt(in.lpstrFile);
    out.nMaxFile = in.nMaxFile;
    out.lpstrFileTitle = qt(in.lpstrFileTitle);
    out.nMaxFileTitle = in.nMaxFileTitle;
    out.lpstrInitialDir = qt(in.lpstrInitialDir);
    out.lpstrTitle = qt(in.lpstrTitle);
    out.Flags = in.Flags;
    return out;
}

// What a dialog writes back: the chosen file and its title.
void fromQt(const platform::OpenFileNameRecord& in, core::OpenFileNameRecord& out) {
    out.lpstrFile = text(in.lpstrFile);
    out.lpstrFileTitle = text(in.lpstrFileTitle);
    out.nFilterIndex = in.nFilterIndex;
}

platform::LogFontRecord toQt(const core::LogFontRecord& in) {
    platform::LogFontRecord out;
    out.lfHeight = in.lfHeight;
    out.lfWidth = in.lfWidth;
    out.lfWeight = in.lfWeight;
    out.lfItalic = in.lfItalic;
    out.lfUnderline = in.lfUnderline;
    out.lfStrikeOut = in.lfStrikeOut;
    out.lfCharSet = in.lfCharSet;
    out.lfFaceName = qt(in.lfFaceName);
    return out;
}

core::LogFontRecord fromQt(const platform::LogFontRecord& in) {
    core::LogFontRecord out;
    out.lfHeight = in.lfHeight;
    out.lfWidth = in.lfWidth;
    out.lfWeight = in.lfWeight;
    out.lfItalic = in.lfItalic;
    out.lfUnderline = in.lfUnderline;
    out.lfStrikeOut = in.lfStrikeOut;
    out.lfCharSet = in.lfCharSet;
    out.lfFaceName = text(in.lfFaceName);
    return out;
}

int openWith(core::OpenFileNameRecord& ofn,
             int (platform::DialogBackend::*open)(platform::OpenFileNameRecord&)) {
    platform::OpenFileNameRecord record = toQt(ofn);
    const int result = (platform::dialogBackend().*open)(record);
    fromQt(record, ofn);
    return result;
}

} // namespace

int clsDialog::Bridge::getOpenFileName(core::OpenFileNameRecord& ofn) {
    return openWith(ofn, &platform::DialogBackend::getOpenFileName);
}

int clsDialog::Bridge::getOpenFileNamePreview(core::OpenFileNameRecord& ofn) {
    return openWith(ofn, &platform::DialogBackend::getOpenFileNamePreview);
}

int clsDialog::Bridge::chooseColor(core::ChooseColorRecord& cc) {
    platform::ChooseColorRecord record;
    record.lStructSize = cc.lStructSize;
    record.hwndOwner = cc.hwndOwner;
    record.rgbResult = cc.rgbResult;
    std::copy(cc.lpCustColors.begin(), cc.lpCustColors.end(), record.lpCustColors.begin());
    record.Flags = cc.Flags;
    const int result = platform::dialogBackend().chooseColor(record);
    cc.rgbResult = record.rgbResult;
    std::copy(record.lpCustColors.begin(), record.lpCustColors.end(), cc.lpCustColors.begin());
    return result;
}

int clsDialog::Bridge::chooseFont(core::ChooseFontRecord& cf) {
    platform::LogFontRecord block;
    platform::ChooseFontRecord record;
    record.lStructSize = cf.lStructSize;
    record.hwndOwner = cf.hwndOwner;
    if (cf.lpLogFont) {
        block = toQt(*cf.lpLogFont);
        record.lpLogFont = &block;
    }
    record.iPointSize = cf.iPointSize;
    record.Flags = cf.Flags;
    record.rgbColors = cf.rgbColors;
    record.nSizeMin = cf.nSizeMin;
    record.nSizeMax = cf.nSizeMax;
    const int result = platform::dialogBackend().chooseFont(record);
    if (cf.lpLogFont)
        *cf.lpLogFont = fromQt(block);
    cf.iPointSize = record.iPointSize;
    cf.rgbColors = record.rgbColors;
    return result;
}

int clsDialog::Bridge::pickIconDlg(core::PickIconRecord& pick) {
    platform::PickIconRecord record;
    record.hwndOwner = pick.hwndOwner;
    record.pszIconPath = qt(pick.pszIconPath);
    record.unicode = pick.unicode;
    // The picker writes the index straight into the property, whatever ends the call.
    qint32 index = pick.piIconIndex ? *pick.piIconIndex : 0;
    record.piIconIndex = &index;
    struct WriteBack {
        qint32* from;
        std::int32_t* to;
        ~WriteBack() {
            if (to)
                *to = *from;
        }
    } writeBack{&index, pick.piIconIndex};
    const int result = platform::dialogBackend().pickIconDlg(record);
    pick.pszIconPath = text(record.pszIconPath);
    return result;
}

int clsDialog::Bridge::logPixelsY(core::WindowId hwnd) {
    return platform::dialogBackend().logPixelsY(hwnd);
}

int clsDialog::Bridge::getVersionEx(core::OsVersionInfo& info) {
    platform::OsVersionInfo record;
    record.dwOSVersionInfoSize = info.dwOSVersionInfoSize;
    record.dwPlatformId = info.dwPlatformId;
    const int result = platform::getVersionEx(record);
    info.dwPlatformId = record.dwPlatformId;
    return result;
}

namespace dialogs {

qint32 logFontHeight(qint32 fontSize, int logPixelsY) {
    return core::dialogs::logFontHeight(fontSize, logPixelsY);
}

qint32 pointsFromTenths(qint32 iPointSize) {
    return core::dialogs::pointsFromTenths(iPointSize);
}

qint32 tenthsFromPoints(qint32 fontSize) {
    return core::dialogs::tenthsFromPoints(fontSize);
}

bool isBoldWeight(qint32 lfWeight) {
    return core::dialogs::isBoldWeight(lfWeight);
}

QString faceNameField(const QString& fontName) {
    return qt(core::dialogs::faceNameField(text(fontName)));
}

QString faceNameOf(const QString& field) {
    return platform::textBeforeNul(field);
}

} // namespace dialogs

clsDialog::clsDialog() : m_dialog(m_bridge, text(QDir::toNativeSeparators(QDir::currentPath()))) {}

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
