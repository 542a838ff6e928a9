#include "app/modMain.h"

#include "app/frmMain.h"
#include "platform/MessageBox.h"
#include "platform/PeerWindow.h"
#include "platform/StringTable.h"
#include "platform/Twips.h"
#include "storage/modGlobal.h"

#include <QComboBox>
#include <QDialog>

namespace modMain {

namespace {

// Deleted only by ReleaseMainForm: a toolkit that ends the process on its own (a lost display)
// must not find a window left to destroy among the static objects.
frmMain* g_frmMain = nullptr;

} // namespace

frmMain* MainForm() {
    return g_frmMain;
}

void ReleaseMainForm() {
    delete g_frmMain;
    g_frmMain = nullptr;
}

void ParseCommandLine(QString& commandLine) {
    commandLine = commandLine.toLower();
    if (commandLine.contains(QStringLiteral("/s")))
        modGlobal::SilentMode = true;
    const qsizetype at = commandLine.indexOf(QStringLiteral("/p"));
    if (at < 0)
        return;
    // "/p" and exactly one separator character, whatever it is, are skipped.
    const QString rest = commandLine.mid(at + 3);
    const qsizetype silent = rest.indexOf(QStringLiteral(" /s"));
    modGlobal::ProfileArg = silent < 0 ? rest : rest.left(silent);
}

qint32 FindComboItem(const QComboBox& combo, const QString& text) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QPoint PlaceOver(QPointF ownerTwips, QSizeF formTwips, QRect workArea, double twipsPerPixelX,
                 double twipsPerPixelY) {
    const double fx = platform::roundHalfEven(twipsPerPixelX);
    const double fy = platform::roundHalfEven(twipsPerPixelY);
    double x = platform::roundHalfEven(ownerTwips.x() + 300);
    double y = platform::roundHalfEven(ownerTwips.y() + 300);
    const double w = platform::roundHalfEven(formTwips.width());
    const double h = platform::roundHalfEven(formTwips.height());
    // The right and bottom rules come last: a form larger than the work area ends flush with
    // its right or bottom edge.
    if (x < workArea.left() * fx)
        x = workArea.left() * fx;
    if (y < workArea.top() * fy)
        y = workArea.top() * fy;
    const double right = (workArea.x() + workArea.width()) * fx;
    const double bottom = (workArea.y() + workArea.height()) * fy;
    if (x + w > right)
        x = right - w;
    if (y + h > bottom)
        y = bottom - h;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void ShowFormOver(QDialog& form, QWidget& owner) {
    const QSize size = form.frameGeometry().size();
    const QPoint ownerPos = owner.pos();
    const QPoint twips = PlaceOver(
        QPointF(platform::pixelsToTwipsX(ownerPos.x()), platform::pixelsToTwipsY(ownerPos.y())),
        QSizeF(platform::pixelsToTwipsX(size.width()), platform::pixelsToTwipsY(size.height())),
        platform::workAreaPixels(), platform::twipsPerPixelX(), platform::twipsPerPixelY());
    form.move(platform::twipsToPixelsX(twips.x()), platform::twipsToPixelsY(twips.y()));
    form.exec();
}

MainResult Main(const QString& commandLine) {
    if (!commandLine.isEmpty()) {
        QString copy = commandLine;
        ParseCommandLine(copy);
    }
    const bool switchRequested = !modGlobal::ProfileArg.isEmpty();
    const MainResult noSwitch{false, switchRequested ? 1 : 0};

    // Under Wine, WWWC's X windows carry the executable's name instead of the window class.
    if (const platform::WindowHandle wwwc = platform::findPeerWindow(
            QStringLiteral("WWWCWindowClass"), QStringLiteral("wwwc.exe"))) {
        if (!modGlobal::SilentMode &&
            platform::MsgBox(res::Str1001 + res::CrLf + res::Str1002,
                             platform::vbExclamation | platform::vbYesNo) != platform::vbYes)
            return noSwitch;
        // Waits until WWWC has saved its own settings, which would overwrite ours. A WWWC that
        // stays (a dialog of its own open, or hung) would overwrite a switch made now when it
        // does exit: nothing is switched, and the user is told why.
        if (!platform::closePeerWindow(wwwc)) {
            platform::MsgBox(res::Str1003 + res::CrLf + res::Str1004, platform::vbExclamation);
            return noSwitch;
        }
    }

    ReleaseMainForm();
    g_frmMain = new frmMain;
    frmMain& form = *g_frmMain;
    form.Load();
    if (!switchRequested) {
        form.show();
        return {true, 0};
    }

    const qint32 index = FindComboItem(*form.cboSetName, modGlobal::ProfileArg);
    if (index == -1) {
        platform::MsgBox(res::Str3004, platform::vbCritical);
    } else {
        form.cboSetName->setCurrentIndex(static_cast<qint16>(index));
        form.PushButton();
    }
    const bool switched = form.SwitchSucceeded();
    form.Unload();
    return {false, switched ? 0 : 1};
}

} // namespace modMain
