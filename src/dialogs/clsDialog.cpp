#include "dialogs/clsDialog.h"

#include "dialogs/DialogBackend.h"
#include "platform/Twips.h"

#include <QDir>
#include <limits>
#include <memory>
#include <stdexcept>

// Every text member below would travel to a Windows dialog in the ANSI code page and come back
// from it the same way (the file buffers over their whole length, the face name, the icon path
// when IsWindowsNT is false). The Qt dialogs take Unicode, so the records carry QString and no
// conversion is made here.

namespace {

const QChar kNul(0);

// Buffer sizes of the open dialogs, the NUL included.
constexpr qsizetype kOpenBuffer = 255;
constexpr qsizetype kPreviewBuffer = 257;

qint32 checkedInt32(double value) {
    if (!(value >= std::numeric_limits<qint32>::min() &&
          value <= std::numeric_limits<qint32>::max()))
        throw std::overflow_error("value does not fit 32 bits");
    return static_cast<qint32>(value);
}

} // namespace

namespace dialogs {

qint32 logFontHeight(qint32 fontSize, int logPixelsY) {
    return checkedInt32(platform::roundHalfEven(double(fontSize) * double(logPixelsY) / 72.0));
}

qint32 pointsFromTenths(qint32 iPointSize) {
    return static_cast<qint32>(platform::roundHalfEven(double(iPointSize) / 10.0));
}

qint32 tenthsFromPoints(qint32 fontSize) {
    return checkedInt32(double(fontSize) * 10.0);
}

bool isBoldWeight(qint32 lfWeight) {
    return lfWeight >= 700;
}

QString faceNameField(const QString& fontName) {
    QString field = fontName.left(platform::LF_FACESIZE - 1) + kNul;
    return field.leftJustified(platform::LF_FACESIZE, QLatin1Char(' '));
}

QString faceNameOf(const QString& field) {
    return platform::textBeforeNul(field);
}

} // namespace dialogs

clsDialog::clsDialog() {
    Class_Initialize();
}

void clsDialog::Class_Initialize() {
    // Stored in its finished form: description, NUL, pattern, NUL.
    m_Filter = QStringLiteral("全てのファイル (*.*)") + kNul + QStringLiteral("*.*") + kNul;
    m_CurrentDir = QDir::toNativeSeparators(QDir::currentPath());
    m_Title = QStringLiteral("ファイルを開く");
    m_Max = 72;
    m_Min = 8;
}

void clsDialog::hWnd(qint32 lngNewValue) {
    m_hWnd = lngNewValue;
}
QString clsDialog::FileName() const {
    return m_FileName;
}
void clsDialog::FileName(const QString& strNewValue) {
    m_FileName = strNewValue;
}

void clsDialog::Filter(const QString& strNewValue) {
    QString pairs = strNewValue;
    ReplaceAll(pairs, QStringLiteral("|"), QString(kNul));
    if (pairs.isEmpty() || pairs.back() != kNul)
        pairs += kNul;
    m_Filter = pairs;
}

void clsDialog::CurrentDir(const QString& strNewValue) {
    m_CurrentDir = strNewValue;
}
void clsDialog::Title(const QString& strNewValue) {
    m_Title = strNewValue;
}
qint32 clsDialog::Color() const {
    return m_Color;
}
void clsDialog::Color(qint32 lngNewValue) {
    m_Color = lngNewValue;
}
QString clsDialog::FontName() const {
    return m_FontName;
}
void clsDialog::FontName(const QString& strNewValue) {
    m_FontName = strNewValue;
}
qint32 clsDialog::FontSize() const {
    return m_FontSize;
}
void clsDialog::FontSize(qint32 lngNewValue) {
    m_FontSize = lngNewValue;
}
bool clsDialog::FontBold() const {
    return m_FontBold;
}
void clsDialog::FontBold(bool bolNewValue) {
    m_FontBold = bolNewValue;
}
bool clsDialog::FontItalic() const {
    return m_FontItalic;
}
void clsDialog::FontItalic(bool bolNewValue) {
    m_FontItalic = bolNewValue;
}
bool clsDialog::FontStrikethru() const {
    return m_FontStrikethru;
}
void clsDialog::FontStrikethru(bool bolNewValue) {
    m_FontStrikethru = bolNewValue;
}
bool clsDialog::FontUnderline() const {
    return m_FontUnderline;
}
void clsDialog::FontUnderline(bool bolNewValue) {
    m_FontUnderline = bolNewValue;
}
qint32 clsDialog::Max() const {
    return m_Max;
}
void clsDialog::Max(qint32 lngNewValue) {
    m_Max = lngNewValue;
}
qint32 clsDialog::Min() const {
    return m_Min;
}
void clsDialog::Min(qint32 lngNewValue) {
    m_Min = lngNewValue;
}
QString clsDialog::IconFile() const {
    return m_IconFile;
}
void clsDialog::IconFile(const QString& strNewValue) {
    m_IconFile = strNewValue;
}
qint32 clsDialog::IconIndex() const {
    return m_IconIndex;
}
void clsDialog::IconIndex(qint32 lngNewValue) {
    m_IconIndex = lngNewValue;
}

QString clsDialog::ReplaceAll(QString& expression, const QString& find,
                              const QString& replacewith) {
    // An empty find would match everywhere; nothing sensible can be replaced.
    if (find.isEmpty() || !expression.contains(find))
        return expression;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = expression.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        if (!replacewith.isEmpty())
            expression[at] = replacewith.front();
        // The next search starts one character after this occurrence, over the changed text.
        from = at + 1;
    }
    return expression;
}

void clsDialog::ShowOpen() {
    try {
        // A name longer than the buffer cannot be offered: no dialog, FileName stays.
        if (m_FileName.size() > kOpenBuffer - 1)
            return;
        const QString buffer =
            m_FileName + QString(kOpenBuffer - 1 - m_FileName.size(), QLatin1Char(' ')) + kNul;
        m_FileName = buffer;

        platform::OpenFileNameRecord ofn;
        ofn.lStructSize = 76;
        ofn.hwndOwner = m_hWnd;
        // The pair list's final NUL.
        ofn.lpstrFilter = m_Filter + kNul;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = kOpenBuffer;
        ofn.lpstrFileTitle = buffer;
        ofn.nMaxFileTitle = kOpenBuffer;
        ofn.lpstrInitialDir = m_CurrentDir;
        ofn.lpstrTitle = m_Title;
        ofn.Flags = 0;
        if (platform::dialogBackend().getOpenFileName(ofn) != 0)
            m_FileName = platform::textBeforeNul(ofn.lpstrFile);
        else
            m_FileName.clear();
    } catch (...) {
        // The dialog could not be shown; the properties stay as they are now.
    }
}

void clsDialog::ShowPrevOpen() {
    try {
        const QString buffer(kPreviewBuffer, kNul);
        platform::OpenFileNameRecord ofn;
        ofn.lStructSize = 76;
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = m_Filter + kNul;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = kPreviewBuffer - 1;
        ofn.lpstrFileTitle = buffer;
        ofn.nMaxFileTitle = kPreviewBuffer - 1;
        ofn.lpstrInitialDir = m_CurrentDir;
        ofn.lpstrTitle = m_Title;
        ofn.Flags = platform::OFN_EXPLORER | platform::OFN_HIDEREADONLY;
        if (platform::dialogBackend().getOpenFileNamePreview(ofn) != 0)
            m_FileName = platform::textBeforeNul(ofn.lpstrFile);
    } catch (...) {
    }
}

void clsDialog::ShowColor() {
    try {
        platform::ChooseColorRecord cc;
        cc.lStructSize = 36;
        cc.hwndOwner = m_hWnd;
        cc.rgbResult = static_cast<quint32>(m_Color);
        // Sixteen black custom colours every time; what the user leaves there is not kept.
        cc.lpCustColors.fill(0);
        cc.Flags = platform::CC_RGBINIT;
        if (platform::dialogBackend().chooseColor(cc) != 0)
            m_Color = static_cast<qint32>(cc.rgbResult);
        else
            m_Color = -1;
    } catch (...) {
    }
}

void clsDialog::ShowFont() {
    try {
        platform::DialogBackend& backend = platform::dialogBackend();
        const int resolution = backend.logPixelsY(m_hWnd);

        platform::LogFontRecord logFont;
        logFont.lfHeight = dialogs::logFontHeight(m_FontSize, resolution);
        logFont.lfWeight = m_FontBold ? 700 : 400;
        logFont.lfItalic = m_FontItalic ? 1 : 0;
        logFont.lfUnderline = m_FontUnderline ? 1 : 0;
        logFont.lfStrikeOut = m_FontStrikethru ? 1 : 0;
        logFont.lfFaceName = dialogs::faceNameField(m_FontName);

        // The dialog works on a block of its own; it is released however the call ends.
        auto block = std::make_unique<platform::LogFontRecord>(logFont);

        platform::ChooseFontRecord cf;
        cf.lStructSize = 60;
        cf.hwndOwner = m_hWnd;
        cf.lpLogFont = block.get();
        cf.iPointSize = dialogs::tenthsFromPoints(m_FontSize);
        cf.Flags = platform::CF_SCREENFONTS | platform::CF_PRINTERFONTS |
                   platform::CF_INITTOLOGFONTSTRUCT | platform::CF_LIMITSIZE;
        cf.nSizeMin = m_Min;
        cf.nSizeMax = m_Max;
        if (backend.chooseFont(cf) == 1) {
            logFont = *block;
            m_FontSize = dialogs::pointsFromTenths(cf.iPointSize);
            m_Color = static_cast<qint32>(cf.rgbColors);
            m_FontName = dialogs::faceNameOf(logFont.lfFaceName);
            m_FontBold = dialogs::isBoldWeight(logFont.lfWeight);
            m_FontItalic = logFont.lfItalic != 0;
            m_FontUnderline = logFont.lfUnderline != 0;
            m_FontStrikethru = logFont.lfStrikeOut != 0;
        } else {
            m_FontName.clear();
        }
    } catch (...) {
    }
}

void clsDialog::ShowIcon() {
    // Unlike the other dialogs, errors here reach the caller.
    if (m_IconFile.size() > platform::MAX_PATH)
        throw std::invalid_argument("IconFile is longer than 260 characters");
    platform::PickIconRecord pick;
    pick.hwndOwner = m_hWnd;
    pick.pszIconPath = m_IconFile + QString(platform::MAX_PATH - m_IconFile.size(), kNul);
    pick.unicode = IsWindowsNT();
    // The picker starts on IconIndex and writes the chosen index straight into it.
    pick.piIconIndex = &m_IconIndex;
    if (platform::dialogBackend().pickIconDlg(pick) != 0) {
        // The buffer comes back in the form in which it went out; both forms are QString here.
        m_IconFile = platform::textBeforeNul(pick.pszIconPath);
    } else {
        m_IconFile.clear();
    }
}

bool clsDialog::IsWindowsNT() {
    platform::OsVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    platform::getVersionEx(info);
    return info.dwPlatformId == platform::VER_PLATFORM_WIN32_NT;
}
