#include "storage/modProfile.h"

namespace modProfile {

namespace {

const QString kProfile = QStringLiteral("PROFILE");

qint16 toFlag(const QString& text) {
    return static_cast<qint16>(ParseWholeNumber(text, INT16_MIN, INT16_MAX).value_or(0));
}

} // namespace

QString ProfileSection(qint32 index) {
    return QStringLiteral("PROFILE.") + QString::number(index);
}

std::optional<qint64> ParseWholeNumber(const QString& text, qint64 min, qint64 max) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

qint32 ProfileCountFromText(const QString& text) {
    const auto value = ParseWholeNumber(text, INT64_MIN, INT64_MAX);
    if (!value || *value < -1)
        return -1;
    return static_cast<qint32>(std::min<qint64>(*value, MaxProfileIndex));
}

void LoadProfile(qint16 index) {
    using modGlobal::Profiles;
    Profiles.resize(modGlobal::ProfileMax + 1);
    if (index < 0 || index >= Profiles.size())
        return;
    clsIniFiles& ini = *modGlobal::OwnIni;
    const QString section = ProfileSection(index);
    ProfileRecord& record = Profiles[index];
    record.UseProxy = toFlag(ini.ReadData(section, QStringLiteral("Proxy"), qint32(0)));
    record.Server = ini.ReadData(section, QStringLiteral("pServer"), QString());
    record.Port = static_cast<qint32>(
        ParseWholeNumber(ini.ReadData(section, QStringLiteral("pPort"), qint32(0)), INT32_MIN,
                         INT32_MAX)
            .value_or(0));
    record.NoCache = toFlag(ini.ReadData(section, QStringLiteral("pNoCache"), qint32(0)));
    record.UsePass = toFlag(ini.ReadData(section, QStringLiteral("pUsePass"), qint32(0)));
    record.User = ini.ReadData(section, QStringLiteral("pUser"), QString());
    record.Pass = ini.ReadData(section, QStringLiteral("pPass"), QString());
}

void LoadProfiles() {
    const qint32 last = std::min(modGlobal::ProfileMax, MaxProfileIndex);
    for (qint32 i = 0; i <= last; ++i)
        LoadProfile(static_cast<qint16>(i));
}

void SaveProfile(qint16 index, const std::function<QString(qint32)>& nameOf) {
    clsIniFiles& ini = *modGlobal::OwnIni;
    const QString section = ProfileSection(index);
    const ProfileRecord& record = modGlobal::Profiles.at(index);
    ini.WriteData(kProfile, section, nameOf(index));
    ini.WriteData(section, QStringLiteral("Proxy"), qint32(record.UseProxy));
    ini.WriteData(section, QStringLiteral("pServer"), record.Server);
    ini.WriteData(section, QStringLiteral("pPort"), record.Port);
    ini.WriteData(section, QStringLiteral("pNoCache"), qint32(record.NoCache));
    ini.WriteData(section, QStringLiteral("pUsePass"), qint32(record.UsePass));
    ini.WriteData(section, QStringLiteral("pUser"), record.User);
    ini.WriteData(section, QStringLiteral("pPass"), record.Pass);
}

bool SaveProfiles(const std::function<QString(qint32)>& nameOf, qint32 staleMax) {
    clsIniFiles& ini = *modGlobal::OwnIni;
    const qint32 last = std::min({modGlobal::ProfileMax, MaxProfileIndex,
                                  static_cast<qint32>(modGlobal::Profiles.size()) - 1});
    ini.BeginBatch();
    ini.WriteData(kProfile, QStringLiteral("PROFILE.COUNT"), modGlobal::ProfileMax);
    for (qint32 i = 0; i <= last; ++i)
        SaveProfile(static_cast<qint16>(i), nameOf);
    for (qint32 i = std::max(modGlobal::ProfileMax, -1) + 1;
         i <= std::min(staleMax, MaxProfileIndex); ++i) {
        ini.RemoveSection(ProfileSection(i));
        ini.RemoveKey(kProfile, ProfileSection(i));
    }
    return ini.EndBatch();
}

} // namespace modProfile
