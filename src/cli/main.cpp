#include "cli/HeadlessRun.h"
#include "cli/QtModuleLoader.h"
#include "core/Clock.h"
#include "core/CommandLine.h"
#include "core/IniStore.h"
#include "core/StartUp.h"
#include "core/StringTable.h"
#include "core/Tray.h"
#include "platform/posix/IconvCodePages.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/Terminal.h"
#include "platform/posix/WineFiles.h"
#include "platform/x11/Display.h"
#include "platform/x11/XcbPeerWindows.h"

#include <cstdio>

#include "Version.h"

extern char** environ;

namespace {

int runQtModule(int argc, char** argv) {
    std::string error;
    const cli::QtEntry entry = cli::loadQtModule(error);
    if (!entry) {
        std::fprintf(stderr, "trelvy: the window module cannot be loaded (%s).\n", error.c_str());
        return 2;
    }
    // The connection that found the display goes to the module: a second one would cost the
    // server's answer again, and closing this one first could make the server reset itself.
    return entry(argc, argv, platform::x11::releaseKeptConnection());
}

} // namespace

int main(int argc, char** argv) {
    const core::CodePage ownCodePage = platform::posix::codePage(platform::posix::localeCodeset());
    core::Text line;
    for (const core::Text& argument :
         platform::posix::commandLineArguments(argc, argv, ownCodePage)) {
        if (!line.empty())
            line.push_back(u' ');
        line += argument;
    }
    const platform::posix::PosixTextCase textCase;
    const core::CommandLine commandLine = core::parseCommandLine(line, textCase);

    const core::Start start =
        core::decideStart(commandLine, {platform::x11::displayAvailable,
                                        [] { return core::toolkitSettingsGiven(environ); }});
    if (start.run == core::Start::Run::NameMissing) {
        platform::posix::writeStandardError(core::strings::Str6004, ownCodePage);
        return 2;
    }
    if (start.run == core::Start::Run::NoDisplay) {
        std::fwrite(core::noDisplayMessage.data(), 1, core::noDisplayMessage.size(), stderr);
        return 1;
    }
    if (start.run == core::Start::Run::NoTray) {
        std::fwrite(core::noTrayMessage.data(), 1, core::noTrayMessage.size(), stderr);
        return 2;
    }
    if (start.toolkit)
        return runQtModule(argc, argv);

    // Options for shells and scripts, and a switch without a display: no toolkit.
    const core::CodePage wwwcCodePage = platform::posix::codePage(platform::posix::wwwcCodeset());
    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    core::IniStore store(files, clock);
    platform::x11::XcbPeerWindows peers;
    const core::Path settingsPath = platform::posix::settingsFilePath(
        platform::posix::executableFolder(argc > 0 ? argv[0] : nullptr));
    const cli::HeadlessContext context{
        store,
        settingsPath,
        ownCodePage,
        wwwcCodePage,
        textCase,
        peers,
        clock,
        [&ownCodePage](core::TextView stored) {
            return platform::posix::findStoredFile(stored, ownCodePage);
        },
        [&ownCodePage](core::TextView text) {
            platform::posix::writeStandardError(text, ownCodePage);
        },
        [](core::BytesView bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout);
        },
    };
    if (start.run == core::Start::Run::ShellAnswer)
        return cli::runShellOption(commandLine.option, context, version::Full,
                                   commandLine.newProfile);
    return cli::runHeadlessSwitch(commandLine, context);
}
