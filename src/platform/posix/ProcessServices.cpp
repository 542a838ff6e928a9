#include "platform/posix/ProcessServices.h"

#include "core/Clock.h"
#include "platform/posix/IconvCodePages.h"
#include "platform/posix/PosixFileSystem.h"

#include <map>

namespace platform::posix {

namespace {

struct Engine {
    PosixFileSystem files;
    core::SteadyClock clock;
    core::IniStore store{files, clock};
};

std::string g_ownForced;  // the codeset a test fixed, empty for the locale's
std::string g_wwwcForced; // the same for wwwc.ini

std::string forcedName(std::string_view codeset) {
    return codeset.empty() ? std::string() : codesetName(codeset);
}

} // namespace

core::IniStore& processIniStore() {
    static Engine engine;
    return engine.store;
}

const core::CodePage& codePageOf(const std::string& codeset) {
    // A run uses two or three code pages (trelvy.ini's, wwwc.ini's, a test's few more).
    static std::map<std::string, core::CodePage> pages;
    auto found = pages.find(codeset);
    if (found == pages.end())
        found = pages.emplace(codeset, codePage(codeset)).first;
    return found->second;
}

std::string ownCodeset() {
    if (!g_ownForced.empty())
        return g_ownForced;
    static const std::string fromLocale = localeCodeset();
    return fromLocale;
}

const core::CodePage& ownCodePage() {
    return codePageOf(ownCodeset());
}

std::string wwwcCodesetInUse() {
    if (!g_wwwcForced.empty())
        return g_wwwcForced;
    static const std::string underWine = wwwcCodeset();
    return underWine;
}

const core::CodePage& wwwcCodePage() {
    return codePageOf(wwwcCodesetInUse());
}

void setOwnCodesetForTesting(std::string_view codeset) {
    g_ownForced = forcedName(codeset);
}

void setWwwcCodesetForTesting(std::string_view codeset) {
    g_wwwcForced = forcedName(codeset);
}

} // namespace platform::posix
