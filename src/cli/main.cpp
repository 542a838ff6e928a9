#include "cli/HeadlessRun.h"
#include "cli/QtModuleLoader.h"
#include "core/Clock.h"
#include "core/CommandLine.h"
#include "core/IniStore.h"
#include "core/StartUp.h"
#include "core/StringTable.h"
#include "platform/posix/IconvCodePages.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/Terminal.h"
#include "platform/posix/WineFiles.h"
#include "platform/x11/Display.h"
#include "platform/x11/PeerWindows.h"

#include <cstdio>

#include "Version.h"

extern char** environ;

namespace {

// A path that trelvy.ini stores, as the system names the file: UTF-8, and a byte that did not
// decode in trelvy.ini's code page as that byte again.
core::Path pathFromText(core::TextView text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes.push_back(static_cast<char>(c - 0xDC00));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return core::Path(bytes);
}

int runQtModule(int argc, char** argv) {
    std::string error;
    const cli::QtEntry entry = cli::loadQtModule(error);
    if (!entry) {
        std::fprintf(stderr, "trelvy: the window module cannot be loaded (%s).\n", error.c_str());
        return 2;
    }
    // The connection that found the display goes to the module: a second one would cost the
    // server's answer again, and closing this one first could make the server reset itself.
    return entry(argc, argv, x11::releaseKeptConnection());
}

} // namespace

int main(int argc, char** argv) {
    const core::CodePage ownCodePage = posix::codePage(posix::localeCodeset());
    core::Text line;
    for (const core::Text& argument : posix::commandLineArguments(argc, argv, ownCodePage)) {
        if (!line.empty())
            line.push_back(u' ');
        line += argument;
    }
    const posix::PosixTextCase textCase;
    const core::CommandLine commandLine = core::parseCommandLine(line, textCase);

    const core::Start start = core::decideStart(
        commandLine, {x11::displayAvailable, [] { return core::toolkitSettingsGiven(environ); }});
    if (start.run == core::Start::Run::NameMissing) {
        posix::writeStandardError(core::strings::Str6004, ownCodePage);
        return 2;
    }
    if (start.run == core::Start::Run::NoDisplay) {
        std::fwrite(core::noDisplayMessage.data(), 1, core::noDisplayMessage.size(), stderr);
        return 1;
    }
    if (start.toolkit)
        return runQtModule(argc, argv);

    // Options for shells and scripts, and a switch without a display: no toolkit.
    const core::CodePage wwwcCodePage = posix::codePage(posix::wwwcCodeset());
    posix::PosixFileSystem files;
    core::SteadyClock clock;
    core::IniStore store(files, clock);
    x11::XcbPeerWindows peers;
    const core::Path settingsPath =
        posix::settingsFilePath(posix::executableFolder(argc > 0 ? argv[0] : nullptr));
    // A Windows path read in a code page that shows the bytes of \ and ~ as the yen sign and the
    // overline (glibc's Shift_JIS) has them stand for the separator and the tilde.
    posix::AsciiLookalikes lookalikes;
    lookalikes.yenSignIsBackslash = ownCodePage.encode(u"\u00A5") == core::Bytes("\\");
    lookalikes.overlineIsTilde = ownCodePage.encode(u"\u203E") == core::Bytes("~");
    const cli::HeadlessContext context{
        store,
        settingsPath,
        ownCodePage,
        wwwcCodePage,
        textCase,
        peers,
        clock,
        [&lookalikes](core::TextView stored) -> std::optional<core::Path> {
            core::Path found = posix::findFileIgnoringCase(pathFromText(stored), lookalikes);
            if (found.empty())
                return std::nullopt;
            return found;
        },
        [&ownCodePage](core::TextView text) { posix::writeStandardError(text, ownCodePage); },
        [](core::BytesView bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout);
        },
    };
    if (start.run == core::Start::Run::ShellAnswer)
        return cli::runShellOption(commandLine.option, context, version::Full);
    return cli::runHeadlessSwitch(commandLine, context);
}
