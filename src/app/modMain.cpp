#include "app/modMain.h"
#include "app/frmMain.h"
#include "core/Clock.h"
#include "core/CommandLine.h"
#include "core/IniView.h"
#include "core/Switch.h"
#include "core/Target.h"
#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WineFiles.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/x11/PeerWindows.h"
#include "resources/StringTable.h"
#include "storage/AppSettings.h"
#include "storage/IniLayout.h"
#include "storage/SettingsLocation.h"
#include "storage/clsIniFiles.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <cmath>

namespace modMain {

namespace {

// Deleted only by releaseMainForm: a toolkit that ends the process on its own (a lost display)
// must not find a window left to destroy among the static objects.
frmMain* g_frmMain = nullptr;

std::function<void()> g_startToolkit;

// What became of the running WWWCs.
enum class WwwcStep { Clear, Refused, Stayed };

// Every WWWC that could write the file target() (each one when target() is empty, so that none
// is missed) is asked, after the user's consent unless /s, to close, and waited for: each saves
// its own settings on the way out, which would overwrite the switch. target is only asked for
// when a WWWC runs, so that the usual start costs one look at the display.
WwwcStep closeWwwc(const std::function<QString()>& target, bool silent) {
    core::SteadyClock clock;
    x11::XcbPeerWindows peers;
    const auto found = peers.find(core::wwwc, clock, core::findBound);
    if (found.empty())
        return WwwcStep::Clear;
    const auto windows =
        peers.writing(found, core::wwwc, QFile::encodeName(target()).toStdString());
    if (windows.empty())
        return WwwcStep::Clear;
    if (!silent && platform::MsgBox(res::Str1001 + res::CrLf + res::Str1002,
                                    platform::vbExclamation | platform::vbYesNo) != platform::vbYes)
        return WwwcStep::Refused;
    // A WWWC that stays (a dialog of its own open, or hung) would overwrite a switch made now
    // when it does exit: nothing is switched, and the user is told why.
    if (!peers.close(windows, clock, core::closeBound)) {
        platform::MsgBox(res::Str1003 + res::CrLf + res::Str1004, platform::vbExclamation);
        return WwwcStep::Stayed;
    }
    return WwwcStep::Clear;
}

// The wwwc.ini that the stored settings name, as the switch would find it; empty when none.
QString storedWwwcIni(const QString& appPath) {
    clsIniFiles ini;
    ini.IniFileName(settingsFilePath(appPath));
    return platform::findFileIgnoringCase(
        ini.ReadData(iniLayout::profile, iniLayout::wwwcIni, QString()));
}

// The window's size in pixels, as the window sets it.
QSize windowSize(const ScreenLayout& screens) {
    return QSize(static_cast<int>(std::lround(3900 / screens.twipsPerPixelX)),
                 static_cast<int>(std::lround(1440 / screens.twipsPerPixelY)));
}

// A stored coordinate in pixels, or none when the text is no number or lies beyond what any
// screen can hold (X11 places windows at signed 16-bit coordinates): such a number would
// overflow on its way to pixels and land the window at an invented place.
std::optional<int> storedPixels(const QString& text, double twipsPerPixel) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double pixels = std::round(value / twipsPerPixel);
    if (pixels < -32768 || pixels > 32767)
        return std::nullopt;
    return static_cast<int>(pixels);
}

bool isCoordinate(const QString& text) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    return ok && std::isfinite(value);
}

// The screens a command-line switch would place its window on. Without a display the toolkit
// runs on its offscreen platform, whose one screen is fixed: 800 by 800 pixels at 96 dpi unless
// the toolkit's own settings (QT_ variables: scaling, font dpi) change it. Known that way, a
// headless switch never starts the toolkit; otherwise the toolkit is asked.
ScreenLayout switchScreens() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return toolkitScreens();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bool offscreen = env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("offscreen");
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("QT_")) && name != QLatin1String("QT_QPA_PLATFORM"))
            offscreen = false;
    }
    if (offscreen)
        return ScreenLayout{15, 15, {QRect(0, 0, 800, 800)}};
    if (g_startToolkit)
        g_startToolkit();
    return toolkitScreens();
}

// The command-line switch: the window's load, Change and close steps on the profile list
// alone, so that no widget (nor, mostly, the toolkit) is made for a window never shown.
int switchFromCommandLine(const core::CommandLine& commandLine, const QString& appPath) {
    const QString iniPath = settingsFilePath(appPath);
    if (settingsFileUnreadable(iniPath)) {
        platform::MsgBox(res::Str6003 + res::CrLf + iniPath, platform::vbCritical);
        return 2;
    }
    clsIniFiles ini;
    ini.IniFileName(iniPath);

    // The load step: the stored position, the list and the path of wwwc.ini.
    const QString noValue;
    const QString left = ini.ReadData(iniLayout::winPos, iniLayout::left, noValue);
    const QString top = ini.ReadData(iniLayout::winPos, iniLayout::top, noValue);
    std::optional<QPoint> placed;
    ScreenLayout screens;
    if (isCoordinate(left) || isCoordinate(top)) {
        screens = switchScreens();
        // A window never shown is where Qt puts new windows, (0, 0), until it is moved.
        placed = storedPosition(left, top, windowSize(screens), QPoint(0, 0), screens);
    }
    const AppSettings settings = AppSettings::load(iniPath);

    SwitchResult result = SwitchResult::NotSwitched;
    std::vector<core::Text> nameTexts;
    nameTexts.reserve(size_t(settings.names.size()));
    for (const QString& name : settings.names)
        nameTexts.push_back(name.toStdU16String());
    const posix::PosixTextCase textCase;
    const qint32 index = core::findProfile(nameTexts, commandLine.profile, textCase);
    if (index == -1)
        platform::MsgBox(res::Str3004, platform::vbCritical);
    else
        result = changeProfile(settings, index, commandLine.silent);

    // The close step: a placed window's position goes back as the window would write it; not
    // when the program ends over a WWWC, which leaves both files as they were.
    if (placed && result != SwitchResult::EndProgram) {
        ini.WriteData(iniLayout::winPos, iniLayout::left,
                      static_cast<float>(placed->x() * screens.twipsPerPixelX));
        ini.WriteData(iniLayout::winPos, iniLayout::top,
                      static_cast<float>(placed->y() * screens.twipsPerPixelY));
    }
    return result == SwitchResult::Switched ? 0 : 1;
}

} // namespace

frmMain* mainForm() {
    return g_frmMain;
}

void releaseMainForm() {
    delete g_frmMain;
    g_frmMain = nullptr;
}

SwitchResult changeProfile(const AppSettings& settings, qint32 index, bool silent) {
    const core::CodePage& wwwcCodePage = platform::codePageOf(platform::wwwcCodeset());
    const core::IniView settingsView(platform::iniStore(),
                                     QFile::encodeName(settings.iniPath).toStdString(),
                                     platform::ansiCodePage());
    core::SwitchServices services;
    services.findWwwcIni = [](core::TextView stored) -> std::optional<core::Path> {
        // WWWC under Wine finds its file whatever the case of its name, and so does the switch.
        const QString found = platform::findFileIgnoringCase(
            QString::fromUtf16(stored.data(), static_cast<qsizetype>(stored.size())));
        if (found.isEmpty())
            return std::nullopt;
        return core::Path(QFile::encodeName(found).toStdString());
    };
    // A WWWC started after the program's own start would overwrite the switch when it exits.
    services.clearWwwc = [silent](const core::Path& path) {
        switch (closeWwwc([&path] { return QFile::decodeName(path.native().c_str()); }, silent)) {
        case WwwcStep::Clear:
            return core::WwwcStep::Clear;
        case WwwcStep::Refused:
            return core::WwwcStep::Refused;
        case WwwcStep::Stayed:
            break;
        }
        return core::WwwcStep::Stayed;
    };
    const core::SwitchOutcome outcome = core::switchProfile(
        settingsView, settings.wwwcIniPath.toStdU16String(), index, wwwcCodePage, services);

    using Status = core::SwitchOutcome::Status;
    const QString path = QFile::decodeName(outcome.path.native().c_str());
    switch (outcome.status) {
    case Status::Switched:
        return SwitchResult::Switched;
    case Status::NoPath:
        platform::MsgBox(res::Str3002, platform::vbCritical);
        break;
    case Status::FileMissing:
        platform::MsgBox(res::Str3001 + res::CrLf + res::Str3002, platform::vbCritical);
        break;
    case Status::NoProfile:
        break;
    case Status::UnfitValue:
        // WWWC reads its file in a code page of its own, under Wine the one of the user's
        // locale: a value that it cannot hold stops the switch before WWWC is closed for it.
        platform::MsgBox(res::Str6005.arg(res::fromTable(outcome.profileName),
                                          res::ProxyFieldNames[outcome.unfitKey],
                                          QString::fromStdString(wwwcCodePage.name())),
                         platform::vbCritical);
        break;
    case Status::NotWritable:
    case Status::NotWritten:
        platform::MsgBox(res::fromTable(core::strings::WwwcNotWritten) + res::CrLf + path,
                         platform::vbCritical);
        break;
    case Status::WwwcRefused:
    case Status::WwwcStayed:
        return SwitchResult::EndProgram;
    }
    return SwitchResult::NotSwitched;
}

ScreenLayout toolkitScreens() {
    ScreenLayout layout{platform::twipsPerPixelX(), platform::twipsPerPixelY(), {}};
    for (const QScreen* screen : QGuiApplication::screens())
        layout.workAreas.append(screen->availableGeometry());
    return layout;
}

std::optional<QPoint> storedPosition(const QString& left, const QString& top, QSize frame,
                                     QPoint current, const ScreenLayout& screens) {
    const auto x = storedPixels(left, screens.twipsPerPixelX);
    const auto y = storedPixels(top, screens.twipsPerPixelY);
    if (!x && !y)
        return std::nullopt;
    const QPoint target(x.value_or(current.x()), y.value_or(current.y()));
    // A position from another screen layout that would lose the window is ignored.
    const QRect wanted(target, frame);
    for (const QRect& area : screens.workAreas) {
        if (area.intersects(wanted))
            return target;
    }
    return std::nullopt;
}

void setToolkitStarter(std::function<void()> start) {
    g_startToolkit = std::move(start);
}

QPoint placeOver(QPointF ownerTwips, QSizeF formTwips, QRect workArea, double twipsPerPixelX,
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
    const QPoint twips = placeOver(
        QPointF(platform::pixelsToTwipsX(ownerPos.x()), platform::pixelsToTwipsY(ownerPos.y())),
        QSizeF(platform::pixelsToTwipsX(size.width()), platform::pixelsToTwipsY(size.height())),
        platform::workAreaPixels(), platform::twipsPerPixelX(), platform::twipsPerPixelY());
    form.move(platform::twipsToPixelsX(twips.x()), platform::twipsToPixelsY(twips.y()));
    form.exec();
}

MainResult Main(const QString& commandLine, const QString& appPath) {
    const posix::PosixTextCase textCase;
    const core::CommandLine parsed = core::parseCommandLine(commandLine.toStdU16String(), textCase);
    const bool switchRequested = parsed.switchRequested();
    const MainResult noSwitch{false, switchRequested ? 1 : 0};

    // A switch from the command line looks for WWWC once the profile and the file are known,
    // so that WWWC is closed only for a switch that can be made.
    if (!switchRequested &&
        closeWwwc([&appPath] { return storedWwwcIni(appPath); }, parsed.silent) != WwwcStep::Clear)
        return noSwitch;

    releaseMainForm();
    if (switchRequested)
        return {false, switchFromCommandLine(parsed, appPath)};

    if (g_startToolkit)
        g_startToolkit();
    g_frmMain = new frmMain(appPath);
    g_frmMain->setSilent(parsed.silent);
    g_frmMain->Load();
    g_frmMain->show();
    return {true, 0};
}

} // namespace modMain
