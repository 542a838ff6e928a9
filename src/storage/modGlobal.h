#pragma once

#include "storage/clsIniFiles.h"

#include <QString>
#include <QVector>
#include <memory>

// One profile's seven proxy values; the name lives in the profile lists.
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

// Program-wide state, shared by the windows and modules.
namespace modGlobal {

// The folder of the running executable, found once at start from argv[0] (App.Path); empty when
// it could not be found, and in tests, which keep their settings in the configuration folder.
inline QString AppPath;

inline std::unique_ptr<clsIniFiles> OwnIni;
inline std::unique_ptr<clsIniFiles> WwwcIni;
inline QString WwwcIniPath;

inline QVector<ProfileRecord> Profiles;
inline qint32 ProfileMax = -1;

// Back to the state at program start (tests run many "programs" in one process).
void reset();

} // namespace modGlobal
