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

// Text to the code page; a character that it cannot represent becomes "?". An escaped byte
// (see fromAnsi) becomes that byte again.
QByteArray toAnsi(const QString& text);
// Code page to text. A byte that does not decode, or whose character would not encode back
// to the same bytes, becomes an escape: the lone low surrogate U+DC00 + byte. No real text
// holds a lone surrogate, so toAnsi(fromAnsi(bytes)) == bytes for any bytes whatsoever.
QString fromAnsi(const QByteArray& bytes);

// The longest prefix of bytes, at most maxBytes long, that does not end inside a character
// of the code page.
QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes);

} // namespace platform
