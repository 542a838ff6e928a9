#pragma once

#include "storage/modGlobal.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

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

void LoadProfiles();
void LoadProfile(qint16 index);

// Writes PROFILE.COUNT, then each profile's name (from nameOf) before its seven keys, as one
// write of the settings file. Name keys and sections of indices ProfileMax + 1 to staleMax,
// left over from profiles deleted since the last save, are removed in the same write.
// Returns whether it reached the disk.
bool SaveProfiles(const std::function<QString(qint32)>& nameOf, qint32 staleMax = -1);
void SaveProfile(qint16 index, const std::function<QString(qint32)>& nameOf);

} // namespace modProfile
