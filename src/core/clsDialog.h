#pragma once

#include "core/DialogBackend.h"
#include "core/Text.h"

#include <cstdint>

namespace core {

// The common dialog wrapper: set the properties a dialog needs, call one of the five Show
// methods, read the user's choice back from the same properties. A cancelled dialog leaves a
// fixed sign in one property (empty FileName, Color -1, empty FontName, empty IconFile); only
// the preview dialog leaves FileName as it was. The dialogs themselves are the backend's, which
// each front end hands in.
class clsDialog {
public:
    // Starts in currentDir, the process's current folder where a front end has one.
    clsDialog(DialogBackend& backend, Text currentDir);

    void hWnd(WindowId lngNewValue);
    const Text& FileName() const { return m_FileName; }
    void FileName(Text strNewValue) { m_FileName = std::move(strNewValue); }
    // Takes "|" in place of every NUL: "Text files|*.txt|All files|*.*|".
    void Filter(TextView strNewValue);
    void CurrentDir(Text strNewValue) { m_CurrentDir = std::move(strNewValue); }
    void Title(Text strNewValue) { m_Title = std::move(strNewValue); }
    void ShowOpen();
    void ShowPrevOpen();
    std::int32_t Color() const { return m_Color; }
    void Color(std::int32_t lngNewValue) { m_Color = lngNewValue; }
    void ShowColor();
    const Text& FontName() const { return m_FontName; }
    void FontName(Text strNewValue) { m_FontName = std::move(strNewValue); }
    std::int32_t FontSize() const { return m_FontSize; }
    void FontSize(std::int32_t lngNewValue) { m_FontSize = lngNewValue; }
    bool FontBold() const { return m_FontBold; }
    void FontBold(bool bolNewValue) { m_FontBold = bolNewValue; }
    bool FontItalic() const { return m_FontItalic; }
    void FontItalic(bool bolNewValue) { m_FontItalic = bolNewValue; }
    bool FontStrikethru() const { return m_FontStrikethru; }
    void FontStrikethru(bool bolNewValue) { m_FontStrikethru = bolNewValue; }
    bool FontUnderline() const { return m_FontUnderline; }
    void FontUnderline(bool bolNewValue) { m_FontUnderline = bolNewValue; }
    std::int32_t Max() const { return m_Max; }
    void Max(std::int32_t lngNewValue) { m_Max = lngNewValue; }
    std::int32_t Min() const { return m_Min; }
    void Min(std::int32_t lngNewValue) { m_Min = lngNewValue; }
    void ShowFont();
    const Text& IconFile() const { return m_IconFile; }
    void IconFile(Text strNewValue) { m_IconFile = std::move(strNewValue); }
    std::int32_t IconIndex() const { return m_IconIndex; }
    void IconIndex(std::int32_t lngNewValue) { m_IconIndex = lngNewValue; }
    // Throws std::invalid_argument, before any dialog, for an IconFile of more than 260
    // characters; errors of the picker reach the caller too.
    void ShowIcon();
    // Overwrites the first character of each occurrence of find, searching on from one
    // character past the previous occurrence, with the first character of replacewith; the
    // length never changes. Changes expression itself and returns it. An empty find or an empty
    // replacewith leaves the text as it is.
    static Text ReplaceAll(Text& expression, TextView find, TextView replacewith);

private:
    void Class_Initialize(Text currentDir);
    bool IsWindowsNT();

    DialogBackend& m_backend;
    WindowId m_hWnd = 0;
    Text m_FileName;
    Text m_Filter;
    Text m_CurrentDir;
    Text m_Title;
    std::int32_t m_Color = 0;
    Text m_FontName;
    std::int32_t m_FontSize = 0;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    bool m_FontStrikethru = false;
    bool m_FontUnderline = false;
    std::int32_t m_Max = 0;
    std::int32_t m_Min = 0;
    Text m_IconFile;
    std::int32_t m_IconIndex = 0;
};

// The font dialog's conversions between clsDialog's properties and the font record.
namespace dialogs {

// Cell height in pixels of a font of fontSize points on a device of logPixelsY pixels per
// inch, rounded to the nearest integer, a half to the even one. Throws std::overflow_error
// when it does not fit 32 bits.
std::int32_t logFontHeight(std::int32_t fontSize, int logPixelsY);

// Whole points from tenths of a point, a half to the even one (105 -> 10, 115 -> 12).
std::int32_t pointsFromTenths(std::int32_t iPointSize);

// Tenths of a point; throws std::overflow_error when it does not fit 32 bits.
std::int32_t tenthsFromPoints(std::int32_t fontSize);

bool isBoldWeight(std::int32_t lfWeight);

// The 32-character face-name field: the name, a NUL, then blanks. A name of 32 characters or
// more does not fit with its NUL and is cut to 31.
Text faceNameField(TextView fontName);

} // namespace dialogs

} // namespace core
