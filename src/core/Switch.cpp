#include "core/Switch.h"

#include "core/IniLayout.h"
#include "core/ProfileList.h"
#include "core/Target.h"

#include <array>

namespace core {

namespace {

// A value in another code page; the same bytes where the two are one.
std::optional<Bytes> convert(const Bytes& value, const CodePage& from, const CodePage& to) {
    if (from.name() == to.name())
        return value;
    return to.encode(from.decode(value));
}

} // namespace

int unfitProxyKey(const ProxyValues& values, const CodePage& from, const CodePage& to) {
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        if (!convert(values.*proxyKeys[k].field, from, to))
            return static_cast<int>(k);
    }
    return -1;
}

SwitchOutcome switchProfile(const IniView& settings, TextView storedPath, int index,
                            const CodePage& wwwcCodePage, const SwitchServices& services) {
    using Status = SwitchOutcome::Status;
    SwitchOutcome outcome;
    if (storedPath.empty()) {
        outcome.status = Status::NoPath;
        return outcome;
    }
    // WWWC under Wine finds its file whatever the case of its name, and so does the switch.
    const std::optional<Path> path = services.findWwwcIni(storedPath);
    if (!path) {
        outcome.status = Status::FileMissing;
        return outcome;
    }
    outcome.path = *path;
    if (index < 0 || index > maxProfileIndex) {
        outcome.status = Status::NoProfile;
        return outcome;
    }

    // A value that WWWC cannot read stops the switch before WWWC is closed for it.
    const ProxyValues values = storedValues(settings, index);
    std::array<Bytes, proxyKeys.size()> converted;
    for (std::size_t k = 0; k < proxyKeys.size(); ++k) {
        std::optional<Bytes> value =
            convert(values.*proxyKeys[k].field, settings.codePage(), wwwcCodePage);
        if (!value) {
            outcome.status = Status::UnfitValue;
            outcome.unfitKey = static_cast<int>(k);
            outcome.profileName = settings.readText(iniLayout::profile, profileSection(index));
            return outcome;
        }
        converted[k] = std::move(*value);
    }

    IniStore& store = settings.store();
    if (!store.mayWrite(*path)) {
        outcome.status = Status::NotWritable;
        return outcome;
    }
    switch (services.clearWwwc(*path)) {
    case WwwcStep::Clear:
        break;
    case WwwcStep::Refused:
        outcome.status = Status::WwwcRefused;
        return outcome;
    case WwwcStep::Stayed:
        outcome.status = Status::WwwcStayed;
        return outcome;
    }

    IniBatch batch(store, *path);
    for (std::size_t k = 0; k < proxyKeys.size(); ++k)
        batch.setValue(wwwc.section, proxyKeys[k].key, converted[k]);
    if (!batch.commit()) {
        outcome.status = Status::NotWritten;
        outcome.reason = batch.error();
        return outcome;
    }
    outcome.status = Status::Switched;
    // The switch stays made whether or not WWWC comes back.
    if (services.restartWwwc)
        outcome.restarted = services.restartWwwc();
    return outcome;
}

} // namespace core
