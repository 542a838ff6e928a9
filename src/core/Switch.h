#pragma once

#include "core/CodePage.h"
#include "core/IniView.h"
#include "core/ProxyKeys.h"
#include "core/Text.h"

#include <functional>
#include <optional>
#include <system_error>

namespace core {

// What became of the running WWWCs that could write the file: none left; the user would not let
// them be closed; one stayed (a dialog of its own open, or hung).
enum class WwwcStep { Clear, Refused, Stayed };

// How a switch ended. Nothing is shown here: each front end tells the user in its own way.
struct SwitchOutcome {
    enum class Status {
        Switched,
        NoPath,      // trelvy.ini names no wwwc.ini
        FileMissing, // the named wwwc.ini is not there
        NoProfile,   // no profile was chosen
        UnfitValue,  // a value that wwwc.ini's code page cannot hold; nothing written
        NotWritable, // found before WWWC was closed for nothing
        WwwcRefused, // the user kept WWWC running
        WwwcStayed,  // WWWC did not close
        NotWritten,  // the write failed; the file is as it was
    };

    Status status = Status::NotWritten;
    Path path;              // the wwwc.ini that was (or would have been) written
    int unfitKey = -1;      // UnfitValue: the index in proxyKeys
    Text profileName;       // UnfitValue: the profile's name as a person reads it
    std::error_code reason; // NotWritable, NotWritten: the system's reason, when it gave one
    // Switched: the WWWCs closed for it, when asked to be started again, were (true) or one of
    // them could not be (false).
    bool restarted = true;
};

// What the switch needs from the system and the user.
struct SwitchServices {
    // The file that the path stored in trelvy.ini names, found as WWWC would find it; nothing
    // when there is none.
    std::function<std::optional<Path>(TextView stored)> findWwwcIni;
    // Closes every WWWC that could write the file, once the switch is known to be possible:
    // each would overwrite the switch with its own settings on the way out.
    std::function<WwwcStep(const Path& wwwcIni)> clearWwwc;
    // Starts again, once the switch is written, the WWWCs that clearWwwc closed; false when one
    // of them could not be. Not set: they stay closed.
    std::function<bool()> restartWwwc;
};

// The switch to profile index of settings: its seven values, each converted from trelvy.ini's
// code page to wwwcCodePage, go into the PROXY section of the wwwc.ini that storedPath names (as
// trelvy.ini stores it), in one write, so that WWWC never sees half a profile.
SwitchOutcome switchProfile(const IniView& settings, TextView storedPath, int index,
                            const CodePage& wwwcCodePage, const SwitchServices& services);

// The first of values that wwwcCodePage cannot hold, as an index in proxyKeys, or -1; values
// are in settings' code page.
int unfitProxyKey(const ProxyValues& values, const CodePage& from, const CodePage& to);

} // namespace core
