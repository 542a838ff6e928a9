#include "core/Tray.h"

#include "core/Format.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/ProfileList.h"
#include "core/ProfileStore.h"
#include "core/ShellAnswers.h"
#include "core/StringTable.h"
#include "core/Switch.h"

#include <memory>

namespace core {

namespace str = strings;

namespace {

// text cut to limit units without splitting a surrogate pair, "…" marking the cut.
Text cutTo(Text text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit - 1;
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    text.resize(end);
    text.push_back(u'\u2026');
    return text;
}

// A two-line message (CR LF) as one tooltip line.
Text oneLine(TextView text) {
    Text line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            line.push_back(u' ');
            ++i;
        } else {
            line.push_back(text[i]);
        }
    }
    return line;
}

} // namespace

TrayState readTrayState(const IniView& settings, const CodePage& wwwcCodePage,
                        const std::function<std::optional<Path>(TextView)>& findWwwcIni) {
    TrayState state;
    Text tooltip(str::Str4005);
    tooltip.push_back(u'\n');
    // A file that is there but cannot be read is not an empty list: the tooltip says so.
    if (settings.store().fileState(settings.path()) == IniFileState::Unreadable) {
        state.tooltip = cutTo(tooltip + Text(str::Str6003), trayTooltipLimit);
        return state;
    }
    {
        const IniReadScope scope(settings.store());
        for (const Bytes& name : profileNames(settings))
            state.names.push_back(settings.codePage().decode(name));
    }
    const CurrentProfile current = currentProfile(settings, wwwcCodePage, findWwwcIni);
    Text line;
    if (current.status == 0) {
        state.active = current.index;
        const Bytes flag = settings.read(profileSection(current.index), proxyKeys[0].key,
                                         proxyKeys[0].defaultValue);
        state.proxy = ProfileStore::normalized(ValueKind::Flag, flag, settings.codePage()) != "0";
        line = formatMessage(str::TrayActive, {current.name});
    } else if (current.status == 1) {
        line = Text(str::TrayNoMatch);
    } else {
        line = oneLine(current.error);
    }
    tooltip += line;
    state.tooltip = cutTo(std::move(tooltip), trayTooltipLimit);
    return state;
}

Text menuCaption(TextView text) {
    Text caption;
    caption.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'&')
            caption.push_back(u'&');
        caption.push_back(c);
    }
    return caption;
}

std::vector<TrayMenuItem> trayMenu(const TrayState& state, bool startAtLogin) {
    using Kind = TrayMenuItem::Kind;
    std::vector<TrayMenuItem> menu;
    menu.reserve(state.names.size() + 6);
    for (std::size_t i = 0; i < state.names.size(); ++i) {
        const int index = static_cast<int>(i);
        menu.push_back({Kind::Profile, menuCaption(state.names[i]), index == state.active, index});
    }
    if (state.names.empty())
        menu.push_back({Kind::NoProfiles, Text(str::TrayNoProfiles), false, -1});
    menu.push_back({Kind::Separator, {}, false, -1});
    menu.push_back({Kind::Settings, Text(str::TraySettings), false, -1});
    menu.push_back({Kind::StartAtLogin, Text(str::TrayStartAtLogin), startAtLogin, -1});
    menu.push_back({Kind::Separator, {}, false, -1});
    menu.push_back({Kind::Quit, Text(str::TrayQuit), false, -1});
    return menu;
}

Tray::Tray(TrayServices services, bool silent)
    : m_services(std::move(services)), m_silent(silent) {}

Tray::Look Tray::look() {
    Look now;
    now.settings = m_services.files.stamp(m_services.settingsPath);
    // The stored path is read again only when trelvy.ini changed: a long list is not read
    // twice a second.
    if (!m_read || now.settings != m_look.settings) {
        const IniView settings(m_services.store, m_services.settingsPath, m_services.ownCodePage);
        m_storedWwwcIni = settings.readText(iniLayout::profile, iniLayout::wwwcIni);
    }
    if (!m_storedWwwcIni.empty())
        now.wwwcIni = m_services.findWwwcIni(m_storedWwwcIni);
    if (now.wwwcIni)
        now.wwwcStamp = m_services.files.stamp(*now.wwwcIni);
    return now;
}

bool Tray::refresh() {
    const Look now = look();
    if (m_read && now == m_look)
        return false;
    m_look = now;
    m_read = true;
    const IniView settings(m_services.store, m_services.settingsPath, m_services.ownCodePage);
    TrayState state = readTrayState(settings, m_services.wwwcCodePage, m_services.findWwwcIni);
    if (state == m_state)
        return false;
    m_state = std::move(state);
    return true;
}

TrayNotice Tray::choose(int index, TextView name) {
    refresh();
    // The profile the menu showed: at its index still, else wherever its whole name now is.
    int found = -1;
    const auto& names = m_state.names;
    if (index >= 0 && std::size_t(index) < names.size() && names[std::size_t(index)] == name) {
        found = index;
    } else {
        for (std::size_t i = 0; i < names.size() && found < 0; ++i) {
            if (names[i] == name)
                found = static_cast<int>(i);
        }
    }
    if (found < 0)
        return {false, formatMessage(str::TrayProfileGone, {name})};

    const IniView settings(m_services.store, m_services.settingsPath, m_services.ownCodePage);
    std::vector<std::unique_ptr<PeerStart>> starts;
    SwitchServices services;
    services.findWwwcIni = m_services.findWwwcIni;
    services.clearWwwc = [&](const Path& wwwcIni) {
        // Refusing here ends nothing: the icon stays.
        return clearWwwc(
            m_services.peers, m_services.clock, [&wwwcIni] { return wwwcIni; }, m_silent,
            m_services.showMessage, &starts, false);
    };
    services.restartWwwc = [&] { return restartWwwc(m_services.peers, starts); };
    const SwitchOutcome outcome =
        switchProfile(settings, settings.readText(iniLayout::profile, iniLayout::wwwcIni), found,
                      m_services.wwwcCodePage, services);
    if (const auto message = switchFailureMessage(outcome, m_services.wwwcCodePage))
        m_services.showMessage(*message, box::stop);
    const bool switched = outcome.status == SwitchOutcome::Status::Switched;
    if (switched && !outcome.restarted)
        m_services.showMessage(str::WwwcNotRestarted, box::stop);
    refresh();
    return {switched, formatMessage(switched ? str::TraySwitched : str::TrayNotSwitched, {name})};
}

std::string trayAutostartDesktopEntry() {
    // The name and icon as the program's menu entry gives them; Exec finds the program on
    // PATH, as the menu entry does.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Marovin For WWWC\n"
           "Comment=Show the active WWWC proxy profile in the notification area\n"
           "Comment[ja]=使用中の WWWC のプロキシ設定を通知領域に表示します\n"
           "Exec=trelvy --tray\n"
           "Icon=org.marovin.trelvy\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool isTrayAutostartEntry(BytesView bytes) {
    return bytes.starts_with("[Desktop Entry]\n") &&
           bytes.find("\nExec=trelvy --tray\n") != BytesView::npos;
}

} // namespace core
