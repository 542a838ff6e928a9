#include "core/CommandLineRun.h"

#include <algorithm>

#include "core/Format.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/PathText.h"
#include "core/ProfileList.h"
#include "core/StringTable.h"
#include "core/Target.h"

namespace core {

namespace str = strings;

Text joinLines(TextView first, TextView second) {
    Text text(first);
    text.append(str::CrLf);
    text.append(second);
    return text;
}

Text messageLine(TextView text) {
    Text line(str::Str4005);
    line.append(u": ");
    // A two-line message is one line here.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == str::CrLf) {
            line.push_back(u' ');
            ++i;
        } else {
            line.push_back(text[i]);
        }
    }
    return line;
}

int runShellOption(CommandLine::Option option, const ShellContext& context,
                   const std::function<void(TextView)>& writeError,
                   const std::function<bool(BytesView)>& writeOutput) {
    const ShellAnswer answer = answerShellOption(option, context);
    if (!answer.error.empty())
        writeError(messageLine(answer.error));
    // Output that could not be written is a failure the calling script must see.
    if (!writeOutput(answer.out) && answer.status == 0)
        return option == CommandLine::Option::Current ? 2 : 1;
    return answer.status;
}

std::optional<Text> switchFailureMessage(const SwitchOutcome& outcome,
                                         const CodePage& wwwcCodePage) {
    using Status = SwitchOutcome::Status;
    switch (outcome.status) {
    case Status::Switched:
    case Status::NoProfile:
    case Status::WwwcRefused:
    case Status::WwwcStayed:
        return std::nullopt;
    case Status::NoPath:
        return Text(str::Str3002);
    case Status::FileMissing:
        return joinLines(str::Str3001, str::Str3002);
    case Status::UnfitValue:
        // WWWC reads its file in a code page of its own: a value that it cannot hold stops the
        // switch before WWWC is closed for it.
        return formatMessage(str::Str6005,
                             {outcome.profileName, proxyKeys[std::size_t(outcome.unfitKey)].caption,
                              asciiText(wwwcCodePage.name())});
    case Status::NotWritable:
    case Status::NotWritten:
        return joinLines(str::WwwcNotWritten, pathText(outcome.path));
    }
    return std::nullopt;
}

WwwcStep clearWwwc(PeerWindows& peers, Clock& clock, const std::function<Path()>& wwwcIni,
                   bool silent, const ShowMessage& showMessage,
                   std::vector<std::unique_ptr<PeerStart>>* starts, bool refusalEnds) {
    const std::vector<PeerWindow> found = peers.find(wwwc, clock, findBound);
    if (found.empty())
        return WwwcStep::Clear;
    const std::vector<WindowHandle> windows = peers.writing(found, wwwc, wwwcIni());
    if (windows.empty())
        return WwwcStep::Clear;
    const Text question = refusalEnds ? joinLines(str::Str1001, str::Str1002) : Text(str::Str1001);
    if (!silent && showMessage(question, box::exclamation | box::yesNo) != box::answerYes)
        return WwwcStep::Refused;
    // Once closed, a process can no longer be read.
    if (starts) {
        std::vector<PeerWindow> closing;
        for (const PeerWindow& peer : found) {
            if (std::find(windows.begin(), windows.end(), peer.window) != windows.end())
                closing.push_back(peer);
        }
        *starts = peers.startRecords(closing);
    }
    // A WWWC that stays (a dialog of its own open, or hung) would overwrite a switch made now
    // when it does exit: nothing is switched, and the user is told why.
    if (!peers.close(windows, clock, closeBound)) {
        showMessage(joinLines(str::Str1003, str::Str1004), box::exclamation);
        return WwwcStep::Stayed;
    }
    return WwwcStep::Clear;
}

bool restartWwwc(PeerWindows& peers, const std::vector<std::unique_ptr<PeerStart>>& starts) {
    bool all = true;
    for (const auto& start : starts) {
        // Each is tried even after one failed: the others are still wanted back.
        if (!start || !peers.restart(*start))
            all = false;
    }
    return all;
}

int switchFromCommandLine(const CommandLine& commandLine, const CommandLineSwitch& run) {
    if (run.store.fileState(run.settingsPath) == IniFileState::Unreadable) {
        run.showMessage(joinLines(str::Str6003, pathText(run.settingsPath)), box::stop);
        return 2;
    }
    const IniView settings(run.store, run.settingsPath, run.ownCodePage);

    // The load step: the stored position and the list.
    const Text left = settings.readText(iniLayout::winPos, iniLayout::left);
    const Text top = settings.readText(iniLayout::winPos, iniLayout::top);
    std::optional<Point> placed;
    ScreenLayout screens;
    if (parseCoordinate(left) || parseCoordinate(top)) {
        const CommandLineSwitch::WindowSite site = run.windowSite();
        screens = site.screens;
        placed = storedPosition(left, top, mainWindowSize(screens), site.current, screens);
    }
    // The names are read one at a time (from one look at the file), never held as a list.
    int index = -1;
    {
        const IniReadScope scope(run.store);
        index = findProfile(
            lastProfileIndex(settings),
            [&](int i) {
                return run.ownCodePage.decode(
                    settings.read(iniLayout::profile, profileSection(i), {}));
            },
            commandLine.profile, run.textCase);
    }

    bool switched = false;
    bool endProgram = false;
    if (index == -1) {
        run.showMessage(str::Str3004, box::stop);
    } else {
        SwitchServices services;
        services.findWwwcIni = run.findWwwcIni;
        std::vector<std::unique_ptr<PeerStart>> starts;
        services.clearWwwc = [&](const Path& wwwcIni) {
            return clearWwwc(
                run.peers, run.clock, [&wwwcIni] { return wwwcIni; }, commandLine.silent,
                run.showMessage, commandLine.restart ? &starts : nullptr);
        };
        if (commandLine.restart)
            services.restartWwwc = [&] { return restartWwwc(run.peers, starts); };
        const Text storedPath = settings.readText(iniLayout::profile, iniLayout::wwwcIni);
        const SwitchOutcome outcome =
            switchProfile(settings, storedPath, index, run.wwwcCodePage, services);
        if (const auto message = switchFailureMessage(outcome, run.wwwcCodePage))
            run.showMessage(*message, box::stop);
        switched = outcome.status == SwitchOutcome::Status::Switched;
        if (switched && !outcome.restarted) {
            run.showMessage(str::WwwcNotRestarted, box::stop);
            switched = false;
        }
        endProgram = outcome.status == SwitchOutcome::Status::WwwcRefused ||
                     outcome.status == SwitchOutcome::Status::WwwcStayed;
    }

    // The close step: a placed window's position goes back as the window would write it; not
    // when the program ends over a WWWC, which leaves both files as they were.
    if (placed && !endProgram) {
        run.store.writeValue(
            run.settingsPath, iniLayout::winPos, iniLayout::left,
            coordinateText(static_cast<float>(placed->x * screens.twipsPerPixelX)));
        run.store.writeValue(
            run.settingsPath, iniLayout::winPos, iniLayout::top,
            coordinateText(static_cast<float>(placed->y * screens.twipsPerPixelY)));
    }
    return switched ? 0 : 1;
}

} // namespace core
