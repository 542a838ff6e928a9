#include "app/ShellOptions.h"
#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/WineFiles.h"
#include "resources/StringTable.h"
#include "storage/IniLayout.h"
#include "storage/SettingsLocation.h"
#include "storage/clsIniFiles.h"
#include "storage/modProfile.h"

#include <QFile>
#include <array>
#include <cstdio>

#include "Version.h"

namespace shellOptions {

namespace {

// The keys that a switch copies; the server first, since it tells most profiles apart and
// the comparison stops at the first difference.
const std::array<QString, 7> kProxyKeys = {iniLayout::server,  iniLayout::useProxy, iniLayout::port,
                                           iniLayout::noCache, iniLayout::usePass,  iniLayout::user,
                                           iniLayout::pass};

} // namespace

std::optional<Option> parse(const QString& commandLine) {
    if (commandLine == QLatin1String("--help") || commandLine == QLatin1String("-h"))
        return Option::Help;
    if (commandLine == QLatin1String("--version"))
        return Option::Version;
    if (commandLine == QLatin1String("--list"))
        return Option::List;
    if (commandLine == QLatin1String("--current"))
        return Option::Current;
    return std::nullopt;
}

Current currentProfile(clsIniFiles& ownIni) {
    const QString stored = ownIni.ReadData(iniLayout::profile, iniLayout::wwwcIni, QString());
    if (stored.isEmpty())
        return {2, {}, res::Str3002};
    // The file the switch writes, found as the switch finds it (in any case of its name); a
    // file we cannot read would compare as empty.
    const QString path = platform::findFileIgnoringCase(stored);
    if (path.isEmpty())
        return {2, {}, res::Str3001 + res::CrLf + res::Str3002};
    if (!QFile(path).open(QIODevice::ReadOnly))
        return {2, {}, res::Str6002 + res::CrLf + path};

    // Both sides as the switch would write them: the profile's values in WWWC's code page, cut
    // as a read cuts them, against the bytes that wwwc.ini holds (its reading is lossless).
    clsIniFiles wwwc;
    wwwc.IniFileName(path);
    wwwc.CodePage(platform::wwwcCodeset());
    const QByteArray codeset = wwwc.CodePage();
    const auto asWritten = [&codeset](const QString& value) -> std::optional<QByteArray> {
        const std::optional<QByteArray> bytes = platform::encodeAnsi(value, codeset);
        if (!bytes)
            return std::nullopt;
        return platform::truncateAnsi(*bytes, clsIniFiles::MaxValueBytes, codeset);
    };
    std::array<std::optional<QByteArray>, kProxyKeys.size()> proxy;
    for (size_t k = 0; k < kProxyKeys.size(); ++k)
        proxy[k] = asWritten(wwwc.ReadData(iniLayout::proxy, kProxyKeys[k], QString()));

    // Seven reads a profile over the whole list: trelvy.ini is looked at once, not per read.
    const platform::IniReadScope scope;
    const qint32 last = modProfile::profileCountFromText(
        ownIni.ReadData(iniLayout::profile, iniLayout::profileCount, -1));
    for (qint32 i = 0; i <= last; ++i) {
        const QString section = modProfile::profileSection(i);
        size_t k = 0;
        // A value that WWWC's code page cannot hold is never the one in wwwc.ini.
        while (k < kProxyKeys.size() && proxy[k] &&
               asWritten(ownIni.ReadData(section, kProxyKeys[k], QString())) == proxy[k])
            ++k;
        if (k == kProxyKeys.size())
            return {0, ownIni.ReadData(iniLayout::profile, section, QString()), {}};
    }
    return {};
}

Outcome answer(Option option, clsIniFiles& ownIni) {
    Outcome outcome;
    // Profiles read from a file we cannot read would be an empty list, not the user's.
    if ((option == Option::List || option == Option::Current) &&
        settingsFileUnreadable(ownIni.FileName()))
        return {2, {}, res::Str6003 + res::CrLf + ownIni.FileName()};
    switch (option) {
    case Option::Help:
        outcome.out = platform::toAnsiForDisplay(res::Str6001);
        break;
    case Option::Version:
        outcome.out = "trelvy " + QByteArray(version::Full) + '\n';
        break;
    case Option::List:
        for (const QString& name : modProfile::profileNames(ownIni))
            outcome.out += platform::toAnsiForDisplay(name) + '\n';
        break;
    case Option::Current: {
        const Current current = currentProfile(ownIni);
        outcome.status = current.status;
        outcome.error = current.error;
        if (current.status == 0)
            outcome.out = platform::toAnsiForDisplay(current.name) + '\n';
        break;
    }
    }
    return outcome;
}

int run(Option option, const QString& settingsPath) {
    clsIniFiles ownIni;
    ownIni.IniFileName(settingsPath);
    const Outcome outcome = answer(option, ownIni);
    if (!outcome.error.isEmpty())
        platform::HeadlessMessageService().messageBox(outcome.error, platform::vbCritical);
    std::fwrite(outcome.out.constData(), 1, size_t(outcome.out.size()), stdout);
    // Output that could not be written is a failure the calling script must see.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return outcome.status == 0 ? (option == Option::Current ? 2 : 1) : outcome.status;
    return outcome.status;
}

} // namespace shellOptions
