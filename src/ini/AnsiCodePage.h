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

// Text to the code page; a character that it cannot represent becomes "?". What fromAnsi
// read from bytes that the code page does not decode becomes those bytes again.
QByteArray toAnsi(const QString& text);
// Code page to text, losslessly: toAnsi(fromAnsi(bytes)) == bytes for any bytes whatsoever.
// Under UTF-8, a run of bytes that is not UTF-8 but is CP932 (a file made on Windows) reads as
// its CP932 characters between two invisible tag characters, U+E0001 and U+E007F, so that it
// shows readably and is written back as CP932. Any other byte that does not decode, or whose
// character would not encode back to the same bytes, reads as the lone surrogate
// U+DC00 + byte, which no real text holds.
QString fromAnsi(const QByteArray& bytes);

// The longest prefix of bytes, at most maxBytes long, that does not end inside a character
// of the code page.
QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes);

} // namespace platform
