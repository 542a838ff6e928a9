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

enum class Option { Help, Version, List };

std::optional<Option> parse(const QString& commandLine);

// The profile names in list order, as the main window lists them (a missing name is empty).
QStringList profileNames(clsIniFiles& ownIni);

// What an option prints and its exit status: out goes to standard output as it is (in the
// locale's codeset), error is a message for standard error.
struct Outcome {
    int status = 0;
    QByteArray out;
    QString error;
};
Outcome answer(Option option, clsIniFiles& ownIni);

// Prints the answer and returns the exit status. settingsPath is trelvy.ini.
int run(Option option, const QString& settingsPath);

} // namespace shellOptions
