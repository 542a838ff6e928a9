#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The command line and standard error speak the locale's codeset, which is the ANSI code page
// (AnsiCodePage.h): a profile name typed in an EUC-JP terminal arrives as EUC-JP bytes.

// The program's arguments after its own name, decoded from the code page; bytes that do not
// decode are kept as escapes, so that a name matches the same bytes read from trelvy.ini.
QStringList commandLineArguments(int argc, char** argv);

// Writes text and a line break to standard error in the code page.
void writeStandardError(const QString& text);

} // namespace platform
