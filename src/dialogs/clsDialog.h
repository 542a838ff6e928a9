#pragma once

#include "core/clsDialog.h"

#include <QString>
#include <QtGlobal>

// The common dialog wrapper: set the properties a dialog needs, call one of the five Show
// methods, read the user's choice back from the same properties. A cancelled dialog leaves a
// fixed sign in one property (empty FileName, Color -1, empty FontName, empty IconFile); only
// the preview dialog leaves FileName as it was.
//
// hWnd names the owner window by its platform::windowHandle(). Texts are held as Unicode.
//
// The Qt face of core::clsDialog, which decides what each dialog is handed and what its answer
// leaves in the properties; the records go to platform::dialogBackend() in Qt's types.
class clsDialog {
public:
    clsDialog();
    clsDialog(const clsDialog&) = delete;
    clsDialog& operator=(const clsDialog&) = delete;

    void hWnd(qint32 lngNewValue);
    QString FileName() const;
    void FileName(const QString& strNewValue);
    // Takes "|" in place of every NUL: "Text files|*.txt|All files|*.*|".
    void Filter(const QString& strNewValue);
    void CurrentDir(const QString& strNewValue);
    void Title(const QString& strNewValue);
    void ShowOpen();
    void ShowPrevOpen();
    qint32 Color() const;
    void Color(qint32 lngNewValue);
    void ShowColor();
    QString FontName() const;
    void FontName(const QString& strNewValue);
    qint32 FontSize() const;
    void FontSize(qint32 lngNewValue);
    bool FontBold() const;
    void FontBold(bool bolNewValue);
    bool FontItalic() const;
    void FontItalic(bool bolNewValue);
    bool FontStrikethru() const;
    void FontStrikethru(bool bolNewValue);
    bool FontUnderline() const;
    void FontUnderline(bool bolNewValue);
    qint32 Max() const;
    void Max(qint32 lngNewValue);
    qint32 Min() const;
    void Min(qint32 lngNewValue);
    void ShowFont();
    QString IconFile() const;
    void IconFile(const QString& strNewValue);
    qint32 IconIndex() const;
    void IconIndex(qint32 lngNewValue);
    // Throws std::invalid_argument, before any dialog, for an IconFile of more than 260
    // characters; errors of the picker reach the caller too.
    void ShowIcon();
    // Overwrites the first character of each occurrence of find, searching on from one
    // character past the previous occurrence, with the first character of replacewith; the
    // length never changes. Changes expression itself and returns it. An empty find or an empty
    // replacewith leaves the text as it is.
    static QString ReplaceAll(QString& expression, const QString& find, const QString& replacewith);

private:
    // Hands the core's records to platform::dialogBackend() as Qt's records and back.
    class Bridge final : public core::DialogBackend {
    public:
        int getOpenFileName(core::OpenFileNameRecord& ofn) override;
        int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override;
        int chooseColor(core::ChooseColorRecord& cc) override;
        int chooseFont(core::ChooseFontRecord& cf) override;
        int pickIconDlg(core::PickIconRecord& pick) override;
        int logPixelsY(core::WindowId hwnd) override;
        int getVersionEx(core::OsVersionInfo& info) override;
    };

    Bridge m_bridge;
    core::clsDialog m_dialog;
};

// The font dialog's conversions between clsDialog's properties and the font record.
namespace dialogs {

// Cell height in pixels of a font of fontSize points on a device of logPixelsY pixels per
// inch, rounded to the nearest integer, a half to the even one. Throws std::overflow_error
// when it does not fit 32 bits.
qint32 logFontHeight(qint32 fontSize, int logPixelsY);

// Whole points from tenths of a point, a half to the even one (105 -> 10, 115 -> 12).
qint32 pointsFromTenths(qint32 iPointSize);

// Tenths of a point; throws std::overflow_error when it does not fit 32 bits.
qint32 tenthsFromPoints(qint32 fontSize);

bool isBoldWeight(qint32 lfWeight);

// The 32-character face-name field: the name, a NUL, then blanks. A name of 32 characters or
// more does not fit with its NUL and is cut to 31.
QString faceNameField(const QString& fontName);

// The name in a face-name field: its characters before the first NUL.
QString faceNameOf(const QString& field);

} // namespace dialogs
