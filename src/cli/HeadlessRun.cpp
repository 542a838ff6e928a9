#include "cli/HeadlessRun.h"

#include "core/Format.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/PathText.h"
#include "core/ProfileList.h"
#include "core/ShellAnswers.h"
#include "core/StringTable.h"
#include "core/Switch.h"
#include "core/Target.h"
#include "core/WindowPlacement.h"

namespace cli {

namespace {

namespace str = core::strings;

core::Text joined(core::TextView first, core::TextView second) {
    core::Text text(first);
    text.append(str::CrLf);
    text.append(second);
    return text;
}

// Every WWWC that could write the file is closed, after the user's consent unless /s (which,
// without anyone to ask, is the question's default: yes), and waited for.
core::WwwcStep clearWwwc(const core::Path& wwwcIni, bool silent, const HeadlessContext& context) {
    const std::vector<core::PeerWindow> found =
        context.peers.find(core::wwwc, context.clock, core::findBound);
    if (found.empty())
        return core::WwwcStep::Clear;
    const std::vector<core::WindowHandle> windows =
        context.peers.writing(found, core::wwwc, wwwcIni);
    if (windows.empty())
        return core::WwwcStep::Clear;
    if (!silent)
        context.writeError(messageLine(joined(str::Str1001, str::Str1002)));
    // A WWWC that stays would overwrite a switch made now when it does exit.
    if (!context.peers.close(windows, context.clock, core::closeBound)) {
        context.writeError(messageLine(joined(str::Str1003, str::Str1004)));
        return core::WwwcStep::Stayed;
    }
    return core::WwwcStep::Clear;
}

// What the user is told of a switch that was not made; nothing for one that was, or for WWWC
// that stayed (said when it stayed).
std::optional<core::Text> switchMessage(const core::SwitchOutcome& outcome,
                                        const core::CodePage& wwwcCodePage) {
    using Status = core::SwitchOutcome::Status;
    switch (outcome.status) {
    case Status::Switched:
    case Status::NoProfile:
    case Status::WwwcRefused:
    case Status::WwwcStayed:
        return std::nullopt;
    case Status::NoPath:
        return core::Text(str::Str3002);
    case Status::FileMissing:
        return joined(str::Str3001, str::Str3002);
    case Status::UnfitValue:
        return core::formatMessage(str::Str6005,
                                   {outcome.profileName, str::ProxyFieldNames[outcome.unfitKey],
                                    core::asciiText(wwwcCodePage.name())});
    case Status::NotWritable:
    case Status::NotWritten:
        return joined(str::WwwcNotWritten, core::pathText(outcome.path));
    }
    return std::nullopt;
}

} // namespace

core::Text messageLine(core::TextView text) {
    core::Text line(str::Str4005);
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

int runShellOption(core::CommandLine::Option option, const HeadlessContext& context,
                   std::string_view version) {
    const core::IniView settings(context.store, context.settingsPath, context.ownCodePage);
    const core::ShellAnswer answer =
        core::answerShellOption(option, {settings, context.wwwcCodePage, context.ownCodePage,
                                         context.findWwwcIni, version});
    if (!answer.error.empty())
        context.writeError(messageLine(answer.error));
    // Output that could not be written is a failure the calling script must see.
    if (!context.writeOutput(answer.out) && answer.status == 0)
        return option == core::CommandLine::Option::Current ? 2 : 1;
    return answer.status;
}

int runHeadlessSwitch(const core::CommandLine& commandLine, const HeadlessContext& context) {
    if (context.store.fileState(context.settingsPath) == core::IniFileState::Unreadable) {
        context.writeError(messageLine(joined(str::Str6003, core::pathText(context.settingsPath))));
        return 2;
    }
    const core::IniView settings(context.store, context.settingsPath, context.ownCodePage);

    // The load step: the stored position and the list. Without a display the window would
    // stand on the one screen the toolkit's offscreen platform has: 800 by 800 pixels at
    // 96 dpi.
    const core::Text left = settings.readText(core::iniLayout::winPos, core::iniLayout::left);
    const core::Text top = settings.readText(core::iniLayout::winPos, core::iniLayout::top);
    const core::ScreenLayout screens{15, 15, {{0, 0, 800, 800}}};
    std::optional<core::Point> placed;
    if (core::parseCoordinate(left) || core::parseCoordinate(top))
        placed = core::storedPosition(left, top, core::mainWindowSize(screens), {0, 0}, screens);
    std::vector<core::Text> names;
    for (const core::Bytes& name : core::profileNames(settings))
        names.push_back(context.ownCodePage.decode(name));

    bool switched = false;
    bool endProgram = false;
    const int index = core::findProfile(names, commandLine.profile, context.textCase);
    if (index == -1) {
        context.writeError(messageLine(str::Str3004));
    } else {
        core::SwitchServices services;
        services.findWwwcIni = context.findWwwcIni;
        services.clearWwwc = [&](const core::Path& wwwcIni) {
            return clearWwwc(wwwcIni, commandLine.silent, context);
        };
        const core::Text storedPath =
            settings.readText(core::iniLayout::profile, core::iniLayout::wwwcIni);
        const core::SwitchOutcome outcome =
            core::switchProfile(settings, storedPath, index, context.wwwcCodePage, services);
        if (const auto message = switchMessage(outcome, context.wwwcCodePage))
            context.writeError(messageLine(*message));
        switched = outcome.status == core::SwitchOutcome::Status::Switched;
        endProgram = outcome.status == core::SwitchOutcome::Status::WwwcRefused ||
                     outcome.status == core::SwitchOutcome::Status::WwwcStayed;
    }

    // The close step: a placed window's position goes back as the window would write it; not
    // when the program ends over a WWWC, which leaves both files as they were.
    if (placed && !endProgram) {
        context.store.writeValue(
            context.settingsPath, core::iniLayout::winPos, core::iniLayout::left,
            core::coordinateText(static_cast<float>(placed->x * screens.twipsPerPixelX)));
        context.store.writeValue(
            context.settingsPath, core::iniLayout::winPos, core::iniLayout::top,
            core::coordinateText(static_cast<float>(placed->y * screens.twipsPerPixelY)));
    }
    return switched ? 0 : 1;
}

} // namespace cli
