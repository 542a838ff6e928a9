#pragma once

#include <QString>
#include <QStringList>

namespace ui::qt {

// What the program holds of trelvy.ini while it runs, read by the one load step and passed to
// the windows and the switch that need it: where the file is, the profile list and the path of
// wwwc.ini.
struct AppSettings {
    // trelvy.ini.
    QString iniPath;
    // The names of the profiles, PROFILE.0 to PROFILE.COUNT, as the lists show them.
    QStringList names;
    // The path of wwwc.ini as stored.
    QString wwwcIniPath;

    // The load step of the main window and of a command-line switch alike.
    static AppSettings load(const QString& iniPath);
};

} // namespace ui::qt
