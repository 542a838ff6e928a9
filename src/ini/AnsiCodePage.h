#pragma once

#include "core/CodePage.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The Qt face of the code pages: the rules live in core::CodePage and core/WineCodePage, the
// conversions and the locale in platform/posix/IconvCodePages.
namespace platform {

// The code page that trelvy.ini is written in. On Linux this is the codeset of the user's
// locale (LC_CTYPE); the C/POSIX locale counts as UTF-8, as Qt takes it.
QByteArray ansiCodeset();

// Makes the code page a fixed codeset ("CP932", "EUC-JP", "UTF-8"...) until called again
// with an empty name, which goes back to the locale's.
void setAnsiCodesetForTesting(const QByteArray& codeset);

// The code page of a codeset, with its converters opened once for the life of the process.
const core::CodePage& codePageOf(const QByteArray& codeset);
// trelvy.ini's code page (ansiCodeset), as the core takes it.
const core::CodePage& ansiCodePage();

// The code page that WWWC reads wwwc.ini in: on Windows the system's ANSI code page; under
// Wine the one Wine takes for the user's locale (wineAnsiCodePage), as an iconv name.
QByteArray wwwcCodeset();
void setWwwcCodesetForTesting(const QByteArray& codeset);

// The ANSI code page that Wine gives a Win32 program (GetACP) for an LC_CTYPE locale name such
// as "ja_JP.UTF-8": the Windows code page of its language (and, for Chinese, its country),
// whatever the locale's own codeset; 1252 for C, POSIX and anything Wine does not know.
// Languages that Windows writes only in Unicode answer 65001.
int wineAnsiCodePage(const QByteArray& localeName);
// The same for this process's environment, as Wine reads it: LC_ALL, else LC_CTYPE, else LANG
// (the first that is set and not empty); a locale that the C library cannot load counts as C.
int wineAnsiCodePage();
// The iconv name of a Windows code page: "CP932", "CP1252"...; 65001 is "UTF-8".
QByteArray codesetOfCodePage(int codePage);

// Text to a code page, or nothing when the code page cannot hold one of its characters: no
// character is ever stored as a substitute. What decodeAnsi read from bytes that the code
// page does not decode becomes those bytes again.
std::optional<QByteArray> encodeAnsi(const QString& text, const QByteArray& codeset);
// Code page to text, losslessly: encodeAnsi(decodeAnsi(bytes, cs), cs) == bytes for any bytes
// whatsoever. Under UTF-8, a run of bytes that is not UTF-8 but is CP932 (a file made on
// Windows) reads as its CP932 characters between two invisible tag characters, U+E0001 and
// U+E007F, so that it shows readably and is written back as CP932. Any other byte that does
// not decode, or whose character would not encode back to the same bytes, reads as the lone
// surrogate U+DC00 + byte, which no real text holds.
QString decodeAnsi(const QByteArray& bytes, const QByteArray& codeset);

// encodeAnsi and decodeAnsi in trelvy.ini's code page (ansiCodeset).
std::optional<QByteArray> toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
// Text for people to read (the terminal, standard error), where "?" for a character the
// code page cannot hold is better than nothing. Never for a file.
QByteArray toAnsiForDisplay(const QString& text);

// The longest prefix of bytes, at most maxBytes long, that does not end inside a character
// of the code page (trelvy.ini's, or the one named).
QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes);
QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes, const QByteArray& codeset);

} // namespace platform
