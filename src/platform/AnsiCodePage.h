#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The code page that both INI files are written in. On Linux this is the codeset of the
// user's locale (LC_CTYPE); the C/POSIX locale counts as UTF-8, as Qt takes it.
QByteArray ansiCodeset();

// Makes the code page a fixed codeset ("CP932", "EUC-JP", "UTF-8"...) until called again
// with an empty name, which goes back to the locale's.
void setAnsiCodesetForTesting(const QByteArray& codeset);

// Text to the code page; a character that it cannot represent becomes "?".
QByteArray toAnsi(const QString& text);
// Code page to text; a byte sequence that is not valid in it becomes U+FFFD.
QString fromAnsi(const QByteArray& bytes);

// The longest prefix of bytes, at most maxBytes long, that does not end inside a character
// of the code page.
QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes);

} // namespace platform
