#include "core/clsDialog.h"
#include "core/Rounding.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace core {

namespace {

constexpr char16_t kNul = 0;

// Buffer sizes of the open dialogs, the NUL included.
constexpr std::size_t kOpenBuffer = 255;
constexpr std::size_t kPreviewBuffer = 257;

std::int32_t checkedInt32(double value) {
    if (!(value >= std::numeric_limits<std::int32_t>::min() &&
          value <= std::numeric_limits<std::int32_t>::max()))
        throw std::overflow_error("value does not fit 32 bits");
    return static_cast<std::int32_t>(value);
}

} // namespace

Text textBeforeNul(TextView buffer) {
    return Text(buffer.substr(0, buffer.find(kNul)));
}

namespace dialogs {

std::int32_t logFontHeight(std::int32_t fontSize, int logPixelsY) {
    return checkedInt32(roundHalfEven(double(fontSize) * double(logPixelsY) / 72.0));
}

std::int32_t pointsFromTenths(std::int32_t iPointSize) {
    return static_cast<std::int32_t>(roundHalfEven(double(iPointSize) / 10.0));
}

std::int32_t tenthsFromPoints(std::int32_t fontSize) {
    return checkedInt32(double(fontSize) * 10.0);
}

bool isBoldWeight(std::int32_t lfWeight) {
    return lfWeight >= 700;
}

Text faceNameField(TextView fontName) {
    Text field(fontName.substr(0, faceNameSize - 1));
    field += kNul;
    field.resize(faceNameSize, u' ');
    return field;
}

} // namespace dialogs

clsDialog::clsDialog(DialogBackend& backend, Text currentDir) : m_backend(backend) {
    Class_Initialize(std::move(currentDir));
}

void clsDialog::Class_Initialize(Text currentDir) {
    // Stored in its finished form: description, NUL, pattern, NUL.
    m_Filter = Text(u"全てのファイル (*.*)") + kNul + u"*.*" + kNul;
    m_CurrentDir = std::move(currentDir);
    m_Title = u"ファイルを開く";
    m_Max = 72;
    m_Min = 8;
}

void clsDialog::hWnd(WindowId lngNewValue) {
    m_hWnd = lngNewValue;
}

void clsDialog::Filter(TextView strNewValue) {
    Text pairs(strNewValue);
    ReplaceAll(pairs, u"|", TextView(&kNul, 1));
    if (pairs.empty() || pairs.back() != kNul)
        pairs += kNul;
    m_Filter = std::move(pairs);
}

Text clsDialog::ReplaceAll(Text& expression, TextView find, TextView replacewith) {
    // An empty find would match everywhere; nothing sensible can be replaced.
    if (find.empty())
        return expression;
    for (std::size_t at = expression.find(find); at != Text::npos;
         // The next search starts one character after this occurrence, over the changed text.
         at = expression.find(find, at + 1)) {
        if (!replacewith.empty())
            expression[at] = replacewith.front();
    }
    return expression;
}

void clsDialog::ShowOpen() {
    try {
        // A name longer than the buffer cannot be offered: no dialog, FileName stays.
        if (m_FileName.size() > kOpenBuffer - 1)
            return;
        Text buffer = m_FileName;
        buffer.resize(kOpenBuffer - 1, u' ');
        buffer += kNul;
        m_FileName = buffer;

        OpenFileNameRecord ofn;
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
        if (m_backend.getOpenFileName(ofn) != 0)
            m_FileName = textBeforeNul(ofn.lpstrFile);
        else
            m_FileName.clear();
    } catch (...) {
        // The dialog could not be shown; the properties stay as they are now.
    }
}

void clsDialog::ShowPrevOpen() {
    try {
        const Text buffer(kPreviewBuffer, kNul);
        OpenFileNameRecord ofn;
        ofn.lStructSize = 76;
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = m_Filter + kNul;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = kPreviewBuffer - 1;
        ofn.lpstrFileTitle = buffer;
        ofn.nMaxFileTitle = kPreviewBuffer - 1;
        ofn.lpstrInitialDir = m_CurrentDir;
        ofn.lpstrTitle = m_Title;
        ofn.Flags = ofnExplorer | ofnHideReadOnly;
        if (m_backend.getOpenFileNamePreview(ofn) != 0)
            m_FileName = textBeforeNul(ofn.lpstrFile);
    } catch (...) {
    }
}

void clsDialog::ShowColor() {
    try {
        ChooseColorRecord cc;
        cc.lStructSize = 36;
        cc.hwndOwner = m_hWnd;
        cc.rgbResult = static_cast<std::uint32_t>(m_Color);
        // Sixteen black custom colours every time; what the user leaves there is not kept.
        cc.lpCustColors.fill(0);
        cc.Flags = ccRgbInit;
        if (m_backend.chooseColor(cc) != 0)
            m_Color = static_cast<std::int32_t>(cc.rgbResult);
        else
            m_Color = -1;
    } catch (...) {
    }
}

void clsDialog::ShowFont() {
    try {
        const int resolution = m_backend.logPixelsY(m_hWnd);

        LogFontRecord logFont;
        logFont.lfHeight = dialogs::logFontHeight(m_FontSize, resolution);
        logFont.lfWeight = m_FontBold ? 700 : 400;
        logFont.lfItalic = m_FontItalic ? 1 : 0;
        logFont.lfUnderline = m_FontUnderline ? 1 : 0;
        logFont.lfStrikeOut = m_FontStrikethru ? 1 : 0;
        logFont.lfFaceName = dialogs::faceNameField(m_FontName);

        // The dialog works on a block of its own; it is released however the call ends.
        auto block = std::make_unique<LogFontRecord>(logFont);

        ChooseFontRecord cf;
        cf.lStructSize = 60;
        cf.hwndOwner = m_hWnd;
        cf.lpLogFont = block.get();
        cf.iPointSize = dialogs::tenthsFromPoints(m_FontSize);
        cf.Flags = cfScreenFonts | cfPrinterFonts | cfInitToLogFontStruct | cfLimitSize;
        cf.nSizeMin = m_Min;
        cf.nSizeMax = m_Max;
        if (m_backend.chooseFont(cf) == 1) {
            logFont = *block;
            m_FontSize = dialogs::pointsFromTenths(cf.iPointSize);
            m_Color = static_cast<std::int32_t>(cf.rgbColors);
            m_FontName = textBeforeNul(logFont.lfFaceName);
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
    if (m_IconFile.size() > std::size_t(iconPathSize))
        throw std::invalid_argument("IconFile is longer than 260 characters");
    PickIconRecord pick;
    pick.hwndOwner = m_hWnd;
    pick.pszIconPath = m_IconFile;
    pick.pszIconPath.resize(iconPathSize, kNul);
    pick.unicode = IsWindowsNT();
    // The picker starts on IconIndex and writes the chosen index straight into it.
    pick.piIconIndex = &m_IconIndex;
    if (m_backend.pickIconDlg(pick) != 0) {
        // The buffer comes back in the form in which it went out; the backend reads it so.
        m_IconFile = textBeforeNul(pick.pszIconPath);
    } else {
        m_IconFile.clear();
    }
}

bool clsDialog::IsWindowsNT() {
    OsVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    m_backend.getVersionEx(info);
    return info.dwPlatformId == platformWin32Nt;
}

} // namespace core
