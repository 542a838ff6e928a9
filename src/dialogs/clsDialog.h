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
// leaves in the properties; the records go to platform::dialogBackend() as they are.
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
    core::clsDialog m_dialog;
};
