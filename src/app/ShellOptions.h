#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class clsIniFiles;

// Options for shells and scripts. Each is recognised only when it is the whole command line,
// so that every other command line keeps the switch's grammar (a profile named --help is still
// reached with /p --help). None needs a display, shows a window, looks for WWWC or writes a file.
namespace shellOptions {

enum class Option { Help, Version, List, Current };

std::optional<Option> parse(const QString& commandLine);

// --current: the first profile, in list order, whose seven proxy values equal wwwc.ini's PROXY
// section as the switch would write them (each key compared as the INI engine reads it back,
// a missing key equal to an empty value). Status 0 and the name; 1 and nothing when none
// matches; 2 and a message when no wwwc.ini path is set or the file cannot be read.
struct Current {
    int status = 1;
    QString name;
    QString error;
};
Current currentProfile(clsIniFiles& ownIni);

// What an option prints and its exit status: out goes to standard output as it is (in the
// locale's codeset), error is a message for standard error. --list and --current end with
// status 2 and a message, printing nothing, when trelvy.ini is there but cannot be read.
struct Outcome {
    int status = 0;
    QByteArray out;
    QString error;
};
Outcome answer(Option option, clsIniFiles& ownIni);

// Prints the answer and returns the exit status. settingsPath is trelvy.ini.
int run(Option option, const QString& settingsPath);

} // namespace shellOptions
