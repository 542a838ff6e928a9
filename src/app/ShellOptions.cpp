#include "app/ShellOptions.h"

#include "platform/AnsiCodePage.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "storage/clsIniFiles.h"
#include "storage/modProfile.h"

#include <cstdio>

#include "Version.h"

namespace shellOptions {

namespace {

const QString kProfile = QStringLiteral("PROFILE");

} // namespace

std::optional<Option> parse(const QString& commandLine) {
    if (commandLine == QLatin1String("--help") || commandLine == QLatin1String("-h"))
        return Option::Help;
    if (commandLine == QLatin1String("--version"))
        return Option::Version;
    if (commandLine == QLatin1String("--list"))
        return Option::List;
    return std::nullopt;
}

QStringList profileNames(clsIniFiles& ownIni) {
    const qint32 last = modProfile::ProfileCountFromText(
        ownIni.ReadData(kProfile, QStringLiteral("PROFILE.COUNT"), -1));
    QStringList names;
    names.reserve(last + 1);
    for (qint32 i = 0; i <= last; ++i)
        names.append(ownIni.ReadData(kProfile, modProfile::ProfileSection(i), QString()));
    return names;
}

Outcome answer(Option option, clsIniFiles& ownIni) {
    Outcome outcome;
    switch (option) {
    case Option::Help:
        outcome.out = platform::toAnsi(res::Str6001);
        break;
    case Option::Version:
        outcome.out = "trelvy " + QByteArray(version::Full) + '\n';
        break;
    case Option::List:
        for (const QString& name : profileNames(ownIni))
            outcome.out += platform::toAnsi(name) + '\n';
        break;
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
        return outcome.status == 0 ? 1 : outcome.status;
    return outcome.status;
}

} // namespace shellOptions
