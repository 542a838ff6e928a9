#pragma once

#include "core/Clock.h"
#include "core/CodePage.h"
#include "core/CommandLineRun.h"
#include "core/FileSystem.h"
#include "core/IniStore.h"
#include "core/PeerWindows.h"
#include "core/Text.h"
#include "core/TextCase.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The notification-area icon (trelvy --tray): what it shows, its menu, how it follows the files,
// and a switch chosen from it. Each front end only draws the icon and menu this model describes
// and hands back what the user chose.
namespace core {

// What the icon shows, read from trelvy.ini and the wwwc.ini it names.
struct TrayState {
    // Every profile's name as a person reads it, in list order.
    std::vector<Text> names;
    // The active profile by --current's rule; -1 when wwwc.ini matches none or cannot be read.
    int active = -1;
    // The look: the active profile uses a proxy. A profile that goes direct, and no match at
    // all, share the other look.
    bool proxy = false;
    // The program's name, then the active profile or why there is none; at most
    // trayTooltipLimit units, as the Windows notification area keeps no more.
    Text tooltip;

    bool operator==(const TrayState&) const = default;
};

inline constexpr std::size_t trayTooltipLimit = 127;

// The state as both files hold it now.
TrayState readTrayState(const IniView& settings, const CodePage& wwwcCodePage,
                        const std::function<std::optional<Path>(TextView)>& findWwwcIni);

// One item of the icon's menu, top to bottom.
struct TrayMenuItem {
    enum class Kind {
        Profile,    // a profile: choosing it switches to it
        NoProfiles, // the list is empty: shown greyed
        Separator,
        Settings,     // 設定(S)...: the settings window
        StartAtLogin, // ログイン時に起動: a check item
        Quit,         // 終了(X)
    };
    Kind kind = Kind::Separator;
    // With "&" before the access key; a profile's own "&" doubled so that it shows as it is.
    Text caption;
    bool checked = false;
    // Profile: its index in TrayState::names.
    int profile = -1;

    bool operator==(const TrayMenuItem&) const = default;
};
std::vector<TrayMenuItem> trayMenu(const TrayState& state, bool startAtLogin);

// A menu caption of text: each "&" doubled.
Text menuCaption(TextView text);

// What a choice from the menu tells in the short notification that follows it.
struct TrayNotice {
    bool switched = false;
    Text text;
};

// What the icon reads, writes, asks and closes.
struct TrayServices {
    IniStore& store;
    FileSystem& files;
    Path settingsPath;
    // trelvy.ini's code page and wwwc.ini's (WWWC's).
    const CodePage& ownCodePage;
    const CodePage& wwwcCodePage;
    PeerWindows& peers;
    Clock& clock;
    std::function<std::optional<Path>(TextView)> findWwwcIni;
    // The switch's boxes, as the main window shows them.
    ShowMessage showMessage;
};

class Tray {
public:
    // silent: WWWC is closed without the question, as with /s.
    Tray(TrayServices services, bool silent);

    // Looks at both files (cheap: their stamps, and wwwc.ini found again by its stored path) and
    // reads them again when either changed since the last look, whether written in place,
    // replaced, made or removed, or when trelvy.ini names another wwwc.ini.
    // True when what the icon shows changed; the first call always reads and is true.
    bool refresh();
    const TrayState& state() const { return m_state; }

    // The switch to the profile that the menu showed as name at index, with every rule of the
    // main window's Change: the profile and file checked first, WWWC found, asked about
    // (unless silent), closed and waited for, the messages of a WWWC that stays or a write that
    // failed; then every WWWC closed for it started again (a box when one could not be). The
    // profile is looked for again by its whole name, as the list may have changed since the
    // menu was shown.
    TrayNotice choose(int index, TextView name);

private:
    // A file is looked at by its path each time, so a file replaced by a rename (a new file
    // under the old name) or made after a missing one is seen as well as one written in place.
    struct Look {
        std::optional<FileStamp> settings;
        std::optional<Path> wwwcIni;
        std::optional<FileStamp> wwwcStamp;
        bool operator==(const Look&) const = default;
    };
    Look look();

    TrayServices m_services;
    bool m_silent;
    bool m_read = false;
    Look m_look;
    Text m_storedWwwcIni;
    TrayState m_state;
};

// What an autostart entry starts: the icon.
inline constexpr std::u16string_view trayAutostartArguments = u"--tray";
// The name an autostart entry goes by (the Windows Run value's).
inline constexpr std::u16string_view trayAutostartName = u"Marovin For WWWC";
// The Linux autostart file (~/.config/autostart/trelvy.desktop) as UTF-8.
std::string trayAutostartDesktopEntry();
// Whether an autostart file's bytes are one this program wrote (so its check is ticked, and it
// may be removed).
bool isTrayAutostartEntry(BytesView bytes);

// What trelvy --tray says where there is no notification area, before ending with status 2.
inline constexpr std::string_view noTrayMessage =
    "trelvy: no notification area found; --tray needs one.\n";

} // namespace core
