#include "storage/modProfile.h"

#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"
#include "storage/IniLayout.h"

namespace modProfile {

namespace {

qint16 toFlag(const QString& text) {
    return static_cast<qint16>(parseWholeNumber(text, INT16_MIN, INT16_MAX).value_or(0));
}

} // namespace

QString profileSection(qint32 index) {
    return iniLayout::profilePrefix + QString::number(index);
}

std::optional<qint64> parseWholeNumber(const QString& text, qint64 min, qint64 max) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

qint32 profileCountFromText(const QString& text) {
    const auto value = parseWholeNumber(text, INT64_MIN, INT64_MAX);
    if (!value || *value < -1)
        return -1;
    return static_cast<qint32>(std::min<qint64>(*value, MaxProfileIndex));
}

QStringList profileNames(clsIniFiles& ownIni) {
    // Tens of thousands of reads of one file: it is looked at once, not once a name.
    const platform::IniReadScope scope;
    const qint32 last =
        profileCountFromText(ownIni.ReadData(iniLayout::profile, iniLayout::profileCount, -1));
    QStringList names;
    names.reserve(last + 1);
    for (qint32 i = 0; i <= last; ++i)
        names.append(ownIni.ReadData(iniLayout::profile, profileSection(i), QString()));
    return names;
}

void LoadProfile(qint16 index) {
    using modGlobal::Profiles;
    Profiles.resize(modGlobal::ProfileMax + 1);
    if (index < 0 || index >= Profiles.size())
        return;
    clsIniFiles& ini = *modGlobal::OwnIni;
    const QString section = profileSection(index);
    ProfileRecord& record = Profiles[index];
    record.UseProxy = toFlag(ini.ReadData(section, iniLayout::useProxy, qint32(0)));
    record.Server = ini.ReadData(section, iniLayout::server, QString());
    record.Port = static_cast<qint32>(
        parseWholeNumber(ini.ReadData(section, iniLayout::port, qint32(0)), INT32_MIN, INT32_MAX)
            .value_or(0));
    record.NoCache = toFlag(ini.ReadData(section, iniLayout::noCache, qint32(0)));
    record.UsePass = toFlag(ini.ReadData(section, iniLayout::usePass, qint32(0)));
    record.User = ini.ReadData(section, iniLayout::user, QString());
    record.Pass = ini.ReadData(section, iniLayout::pass, QString());
}

void LoadProfiles() {
    const qint32 last = std::min(modGlobal::ProfileMax, MaxProfileIndex);
    for (qint32 i = 0; i <= last; ++i)
        LoadProfile(static_cast<qint16>(i));
}

void SaveProfile(qint16 index, const std::function<QString(qint32)>& nameOf) {
    clsIniFiles& ini = *modGlobal::OwnIni;
    const QString section = profileSection(index);
    const ProfileRecord& record = modGlobal::Profiles.at(index);
    ini.WriteData(iniLayout::profile, section, nameOf(index));
    ini.WriteData(section, iniLayout::useProxy, qint32(record.UseProxy));
    ini.WriteData(section, iniLayout::server, record.Server);
    ini.WriteData(section, iniLayout::port, record.Port);
    ini.WriteData(section, iniLayout::noCache, qint32(record.NoCache));
    ini.WriteData(section, iniLayout::usePass, qint32(record.UsePass));
    ini.WriteData(section, iniLayout::user, record.User);
    ini.WriteData(section, iniLayout::pass, record.Pass);
}

bool SaveProfiles(const std::function<QString(qint32)>& nameOf, qint32 staleMax) {
    clsIniFiles& ini = *modGlobal::OwnIni;
    const qint32 last = std::min({modGlobal::ProfileMax, MaxProfileIndex,
                                  static_cast<qint32>(modGlobal::Profiles.size()) - 1});
    ini.BeginBatch();
    ini.WriteData(iniLayout::profile, iniLayout::profileCount, modGlobal::ProfileMax);
    for (qint32 i = 0; i <= last; ++i)
        SaveProfile(static_cast<qint16>(i), nameOf);
    for (qint32 i = std::max(modGlobal::ProfileMax, -1) + 1;
         i <= std::min(staleMax, MaxProfileIndex); ++i) {
        ini.RemoveSection(profileSection(i));
        ini.RemoveKey(iniLayout::profile, profileSection(i));
    }
    return ini.EndBatch();
}

} // namespace modProfile
