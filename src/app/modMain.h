#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QComboBox;
class QDialog;
class QWidget;
class frmMain;

namespace modMain {

// What the start-up procedure leaves to the caller: run the event loop for the shown main
// window, or end the program with an exit status.
struct MainResult {
    bool runEventLoop = false;
    int exitCode = 0;
};

// The start-up procedure; commandLine is the arguments joined with single blanks.
MainResult Main(const QString& commandLine);

// Lower-cases commandLine in place and sets SilentMode and ProfileArg.
void ParseCommandLine(QString& commandLine);

// Index of the first item that begins with text, ignoring case, from the top; -1 if none.
qint32 FindComboItem(const QComboBox& combo, const QString& text);

// Places form 300 twips right of and below owner, inside the work area, and shows it modally.
void ShowFormOver(QDialog& form, QWidget& owner);

// The placement of ShowFormOver in twips, from the owner's position and the form's size in
// twips, the work area in pixels and the twips-per-pixel factors.
QPoint PlaceOver(QPointF ownerTwips, QSizeF formTwips, QRect workAreaPixels, double twipsPerPixelX,
                 double twipsPerPixelY);

// The program-wide main window, or nullptr before Main loaded it.
frmMain* MainForm();
// Drops the main window (the end of a run; tests start each case afresh).
void ReleaseMainForm();

} // namespace modMain
