#include "storage/modProfile.h"

#include "ini/IniFile.h"
#include "storage/IniLayout.h"

namespace modProfile {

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

} // namespace modProfile
