#pragma once

#include "storage/clsIniFiles.h"

#include <QString>
#include <QStringList>
#include <optional>

// One profile's seven proxy values as numbers and texts; the name lives in the profile lists.
struct ProfileRecord {
    qint16 UseProxy = 0;
    QString Server;
    qint32 Port = 0;
    qint16 NoCache = 0;
    qint16 UsePass = 0;
    QString User;
    QString Pass;

    bool operator==(const ProfileRecord&) const = default;
};

// The profile list as the Qt front end reads it; the profiles' values are loaded and saved by
// core::ProfileStore.
namespace modProfile {

// The highest number of profiles the table serves (indices 0 to 32767).
inline constexpr qint32 MaxProfileIndex = 32767;

// Section of profile i: "PROFILE." and the decimal index.
QString profileSection(qint32 index);

// A whole decimal number within [min, max], or nothing for damaged text.
std::optional<qint64> parseWholeNumber(const QString& text, qint64 min, qint64 max);

// PROFILE.COUNT as the program takes it: a damaged or too low value means no profiles, and
// the table holds at most 32768 profiles.
qint32 profileCountFromText(const QString& text);

// The names of the profiles, PROFILE.0 to PROFILE.COUNT, as the list shows them.
QStringList profileNames(clsIniFiles& ownIni);

} // namespace modProfile
