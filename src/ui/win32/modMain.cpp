#include "ui/win32/modMain.h"

#include "ui/win32/AppContext.h"
#include "ui/win32/Console.h"
#include "ui/win32/ProgramIcon.h"
#include "ui/win32/Tray.h"
#include "ui/win32/Win32MessageBox.h"
#include "ui/win32/Win32Twips.h"
#include "ui/win32/frmMain.h"

#include "core/CommandLine.h"
#include "core/CommandLineRun.h"
#include "core/FileEncoding.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/StartUp.h"
#include "core/StringTable.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/Win32CodePages.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Paths.h"
#include "platform/win32/Win32PeerWindows.h"
#include "platform/win32/Win32TextCase.h"
#include "platform/win32/Win32UserLock.h"

#include <commctrl.h>
#include <shellapi.h>

#include "Version.h"

namespace ui::win32 {

namespace {

// A box of the start, before the main window exists.
int startMessage(core::TextView text, int style) {
    return messageBox(nullptr, text, style);
}

// Where a dialog template marked to be centred opens: the middle of the main screen's work
// area.
core::Point centred(const core::ScreenLayout& screens) {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const core::Size size = core::mainWindowSize(screens);
    return {area.left + (area.right - area.left - size.width) / 2,
            area.top + (area.bottom - area.top - size.height) / 2};
}

// The common controls' library is loaded for the windows alone: a switch from a shortcut shows
// at most a message box, and under Wine loading the library costs as much as the switch.
void initCommonControls() {
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const HMODULE controls = platform::win32::loadSystemLibrary(L"comctl32.dll");
    if (!controls)
        return;
    if (const FARPROC found = GetProcAddress(controls, "InitCommonControlsEx")) {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
        reinterpret_cast<Init>(reinterpret_cast<void*>(found))(&classes);
    }
}

} // namespace

core::Text commandLineText() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    core::Text line;
    if (!arguments)
        return line;
    for (int i = 1; i < count; ++i) {
        if (i > 1)
            line.push_back(u' ');
        for (const wchar_t* c = arguments[i]; *c; ++c)
            line.push_back(static_cast<char16_t>(*c));
    }
    LocalFree(arguments);
    return line;
}

int Main(HINSTANCE instance, core::TextView commandLine) {
    // WWWC's file, the console and the command line are in the ANSI code page.
    const core::CodePage codePage = platform::win32::ansiCodePage();
    const platform::win32::Win32TextCase textCase;
    const core::CommandLine parsed = core::parseCommandLine(commandLine, textCase);
    Console console(codePage);
    showProgramIconOnEveryWindow(instance);

    // Windows always has a screen to show windows on.
    const core::Start start =
        core::decideStart(parsed, {[] { return true; }, [] { return false; }});
    // A switch without a name is a mistake of the caller. A shortcut has no console to tell it
    // on, and an exit status alone would leave its user with nothing: a box says it there.
    if (start.run == core::Start::Run::NameMissing) {
        if (!console.writeErrorLine(core::strings::Str6004))
            messageBox(nullptr, core::strings::Str6004, core::box::stop);
        return 2;
    }

    platform::win32::Win32FileSystem files;
    core::SteadyClock clock;
    core::IniStore store(files, clock);
    platform::win32::Win32PeerWindows peers;
    const core::Path settingsPath = platform::win32::settingsFilePath();
    // trelvy.ini keeps the encoding it has: one from a Linux machine is UTF-8.
    const core::CodePage settingsCodePage =
        platform::win32::fileCodePage(core::fileEncoding(store, settingsPath));

    if (start.run == core::Start::Run::ShellAnswer) {
        const core::IniView settings(store, settingsPath, settingsCodePage);
        // This program's usage: a /p run shows its boxes, anything else the main window.
        const core::UsageFacts usage{core::strings::Str6001SwitchWindows,
                                     core::strings::Str6001EndWindows};
        return core::runShellOption(
            parsed.option,
            {settings, codePage, codePage, platform::win32::findOrdinaryFile, version::Full, usage,
             parsed.newProfile},
            [&console](core::TextView text) { (void)console.writeErrorLine(text); },
            [&console](core::BytesView bytes) { return console.writeOutput(bytes); });
    }

    if (start.run == core::Start::Run::Switch) {
        // The window is loaded but never shown: its steps run on the profile list alone.
        const auto windowSite = [] {
            const core::ScreenLayout screens = screenLayout(windowDpi(nullptr));
            return core::CommandLineSwitch::WindowSite{screens, centred(screens)};
        };
        const core::CommandLineSwitch run{store,
                                          settingsPath,
                                          settingsCodePage,
                                          codePage,
                                          textCase,
                                          peers,
                                          clock,
                                          platform::win32::findOrdinaryFile,
                                          startMessage,
                                          windowSite};
        return core::switchFromCommandLine(parsed, run);
    }

    if (start.run == core::Start::Run::Tray) {
        // One icon per user: a second one would only show the same thing twice.
        const platform::win32::UserLock lock(L"tray.lock");
        if (lock.heldElsewhere())
            return 0;
        initCommonControls();
        AppContext app{instance, store,    settingsPath, settingsCodePage,
                       codePage, textCase, peers,        clock};
        return runTray(app, files, parsed.silent);
    }

    initCommonControls();

    // WWWC is looked for at every start; a WWWC that the user keeps, or that stays, ends the
    // program before any file is read or written.
    const auto storedWwwcIni = [&]() -> core::Path {
        const core::IniView settings(store, settingsPath, settingsCodePage);
        return platform::win32::findOrdinaryFile(
                   settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni))
            .value_or(core::Path());
    };
    if (core::clearWwwc(peers, clock, storedWwwcIni, parsed.silent, startMessage) !=
        core::WwwcStep::Clear)
        return 0;

    AppContext app{instance, store,    settingsPath, settingsCodePage,
                   codePage, textCase, peers,        clock};
    frmMain form(app, parsed.silent);
    form.Load();
    if (!form.isLoaded())
        return 1;
    form.Show();
    MSG message;
    while (form.isLoaded() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.isDialogMessage(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace ui::win32
