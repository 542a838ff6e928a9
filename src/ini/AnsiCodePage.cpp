#include "ini/AnsiCodePage.h"

#include <cerrno>
#include <functional>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace platform {

namespace {

QByteArray g_forced;     // the codeset a test fixed, empty for the locale's
QByteArray g_forcedWwwc; // the same for wwwc.ini

bool isUtf8Name(const QByteArray& codeset) {
    const QByteArray upper = codeset.toUpper();
    // Plain ASCII is what the C/POSIX locale reports; Qt treats it as UTF-8 and so do we.
    return upper.isEmpty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" ||
           upper == "ASCII" || upper == "US-ASCII";
}

// Asks for the locale's codeset through a private locale object, so that the process-wide
// locale that Qt has set up stays untouched.
QByteArray localeCodeset() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (loc == locale_t(nullptr))
        return QByteArrayLiteral("UTF-8");
    QByteArray name(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return isUtf8Name(name) ? QByteArrayLiteral("UTF-8") : name;
}

// A pair of converters, reopened when the codeset changes.
struct Converters {
    QByteArray codeset;
    iconv_t toAnsi = iconv_t(-1);
    iconv_t fromAnsi = iconv_t(-1);

    ~Converters() { close(); }
    void close() {
        if (toAnsi != iconv_t(-1))
            iconv_close(toAnsi);
        if (fromAnsi != iconv_t(-1))
            iconv_close(fromAnsi);
        toAnsi = fromAnsi = iconv_t(-1);
    }
    void select(const QByteArray& name) {
        if (name == codeset)
            return;
        close();
        codeset = name;
        toAnsi = iconv_open(name.constData(), "UTF-8");
        fromAnsi = iconv_open("UTF-8", name.constData());
    }
};

Converters& converters(const QByteArray& codeset) {
    static Converters c;
    c.select(codeset);
    return c;
}

// Runs iconv over the whole input into out; onBad is called with the input position of a
// sequence that cannot be converted and returns how many input bytes to skip.
template <typename OnBad>
void convert(iconv_t cd, const QByteArray& input, QByteArray& out, OnBad onBad) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    auto grow = [&] {
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const size_t skip = std::min(inLeft, onBad(cd, in, inLeft, outPtr, outLeft, grow));
        in += skip;
        inLeft -= skip;
    }
    while (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1) && errno == E2BIG)
        grow();
    out.resize(outPtr - out.data());
}

size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Text without escapes to the code page of these converters. A character that the code page
// cannot hold becomes "?" and sets *unfit, so that callers who store text can refuse it.
QByteArray encodeWith(Converters& c, QStringView text, bool* unfit = nullptr) {
    // Qt writes half a surrogate pair as "?", before the converter could refuse it.
    if (unfit && !*unfit) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
            else if (QChar::isSurrogate(u))
                *unfit = true;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || c.toAnsi == iconv_t(-1))
        return utf8;
    QByteArray out;
    convert(
        c.toAnsi, utf8, out,
        [unfit](iconv_t cd, const char* at, size_t, char*& outPtr, size_t& outLeft, auto& grow) {
            if (unfit)
                *unfit = true;
            // "?" goes through the converter too, so that a stateful code page stays in
            // step with its shift state.
            char question = '?';
            char* q = &question;
            size_t qLeft = 1;
            while (iconv(cd, &q, &qLeft, &outPtr, &outLeft) == size_t(-1) && errno == E2BIG)
                grow();
            return utf8SequenceLength(static_cast<unsigned char>(*at));
        });
    return out;
}

QByteArray encodeUtf8(QStringView text, bool* unfit);

QByteArray encodeRun(const QByteArray& codeset, QStringView text, bool* unfit) {
    if (codeset == "UTF-8")
        return encodeUtf8(text, unfit);
    return encodeWith(converters(codeset), text, unfit);
}

// CP932 as a second reading of text that the code page cannot decode (see decodeUtf8), with
// converters of its own so that the code page's stay open.
Converters& cp932() {
    static Converters c;
    c.select(QByteArrayLiteral("CP932"));
    return c;
}

// An undecodable byte b is carried in the text as the lone low surrogate U+DC00 + b.
constexpr char16_t kEscapeBase = 0xDC00;

// A run of CP932 text is carried between two tag characters, which are invisible, deprecated
// and never typed: the text shows readably and is written back as CP932.
constexpr char32_t kCp932Begin = 0xE0001;
constexpr char32_t kCp932End = 0xE007F;

bool isEscape(const char16_t* units, qsizetype at) {
    const char16_t c = units[at];
    // The low half of a real surrogate pair is text, not an escape.
    return (c & 0xFF00) == kEscapeBase && (at == 0 || !QChar::isHighSurrogate(units[at - 1]));
}

bool isMarker(const char16_t* units, qsizetype size, qsizetype at, char32_t marker) {
    return at + 1 < size && units[at] == QChar::highSurrogate(marker) &&
           units[at + 1] == QChar::lowSurrogate(marker);
}

void appendEscape(QString& text, char byte) {
    text.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(byte))));
}

// Text with escapes and no markers to the code page: escapes become their bytes.
QByteArray encodeEscaped(QStringView text, const std::function<QByteArray(QStringView)>& encode) {
    const auto* units = text.utf16();
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscape(units, i))
            continue;
        out += encode(text.sliced(runStart, i - runStart));
        out += static_cast<char>(units[i] - kEscapeBase);
        runStart = i + 1;
    }
    return out + encode(text.sliced(runStart));
}

// The same for UTF-8, in one pass; a lone surrogate that is no escape becomes "?", as Qt's
// own encoder has it, and sets *unfit.
QByteArray encodeUtf8(QStringView text, bool* unfit) {
    const auto* units = text.utf16();
    const qsizetype n = text.size();
    QByteArray out(n * 3, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = units[i];
        if (code < 0x80) {
            *o++ = char(code);
            continue;
        }
        if (isEscape(units, i)) {
            *o++ = char(code - kEscapeBase);
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            code = QChar::surrogateToUcs4(char16_t(code), units[++i]);
        } else if (QChar::isSurrogate(code)) {
            if (unfit)
                *unfit = true;
            *o++ = '?';
            continue;
        }
        if (code < 0x800) {
            *o++ = char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *o++ = char(0xE0 | (code >> 12));
            *o++ = char(0x80 | ((code >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (code >> 18));
            *o++ = char(0x80 | ((code >> 12) & 0x3F));
            *o++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (code & 0x3F));
    }
    out.truncate(o - out.constData());
    return out;
}

// The CP932 character of one or two bytes, when it encodes back to exactly these bytes.
std::optional<char16_t> cp932Character(const unsigned char* bytes, qsizetype length) {
    Converters& c = cp932();
    if (c.fromAnsi == iconv_t(-1))
        return std::nullopt;
    iconv(c.fromAnsi, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t inLeft = size_t(length);
    char buffer[8];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(c.fromAnsi, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return std::nullopt;
    const QString character = QString::fromUtf8(buffer, outPtr - buffer);
    if (character.size() != 1 ||
        encodeWith(c, character) != QByteArrayView(reinterpret_cast<const char*>(bytes), length))
        return std::nullopt;
    return character[0].unicode();
}

QString decodeRun(iconv_t cd, const char* data, qsizetype size);

// The length of the CP932 character that begins with lead: one byte for half-width katakana,
// two for a lead byte, 0 for a byte that begins none.
qsizetype cp932Length(unsigned char lead) {
    if (lead >= 0xA1 && lead <= 0xDF)
        return 1;
    return (lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0 ? 2 : 0;
}

// Reads CP932 characters from bytes[at] on, up to the next ASCII byte or the first byte that
// is none; writes them between the markers to out and returns the bytes read (0 for none).
qsizetype readCp932Run(const unsigned char* bytes, qsizetype size, qsizetype at, char16_t*& out) {
    char16_t* const start = out;
    out += 2;
    qsizetype i = at;
    // Most often the whole run is good CP932: one conversion each way settles it.
    qsizetype end = at;
    while (end < size && bytes[end] >= 0x80) {
        const qsizetype length = cp932Length(bytes[end]);
        if (length == 0 || end + length > size)
            break;
        end += length;
    }
    if (end - at > 2) {
        Converters& c = cp932();
        const QString run =
            c.fromAnsi == iconv_t(-1)
                ? QString()
                : decodeRun(c.fromAnsi, reinterpret_cast<const char*>(bytes + at), end - at);
        const auto* units = reinterpret_cast<const char16_t*>(run.utf16());
        bool clean = !run.isEmpty();
        for (qsizetype k = 0; clean && k < run.size(); ++k)
            clean = (units[k] & 0xF800) != 0xD800; // no escapes, nothing beyond the BMP
        if (clean && encodeWith(c, run) ==
                         QByteArrayView(reinterpret_cast<const char*>(bytes + at), end - at)) {
            std::copy(units, units + run.size(), out);
            out += run.size();
            i = end;
        }
    }
    while (i < size && bytes[i] >= 0x80) {
        const qsizetype length = cp932Length(bytes[i]);
        if (length == 0 || i + length > size)
            break;
        const std::optional<char16_t> character = cp932Character(bytes + i, length);
        if (!character)
            break;
        *out++ = *character;
        i += length;
    }
    if (i == at) {
        out = start;
        return 0;
    }
    start[0] = QChar::highSurrogate(kCp932Begin);
    start[1] = QChar::lowSurrogate(kCp932Begin);
    *out++ = QChar::highSurrogate(kCp932End);
    *out++ = QChar::lowSurrogate(kCp932End);
    return i - at;
}

// UTF-8 as the standard has it (no overlong forms, no surrogates, nothing above U+10FFFF).
// Bytes that are not UTF-8 are most often CP932, from a file made on Windows: such a run
// reads as CP932 between markers; any other byte is escaped. Either way the text encodes
// back to exactly these bytes.
QString decodeUtf8(const QByteArray& bytes) {
    // Qt's decoder is the fast one; it marks what it cannot decode with U+FFFD, and drops a
    // leading byte-order mark. Only then, or for text that holds a tag character (which the
    // markers are), does the byte-wise walk below have to run.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        QString quick = QString::fromUtf8(bytes);
        if (!quick.contains(QChar(0xFFFD)) &&
            !quick.contains(QChar(QChar::highSurrogate(kCp932Begin))))
            return quick;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // At most five UTF-16 units per byte: a CP932 run of one byte between its markers.
    QString out(5 * n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = o;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            *o++ = lead;
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            valid = (p[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // A tag character in the file would read as a marker: it stays bytes.
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
                code != kCp932Begin && code != kCp932End;
        if (!valid) {
            if (const qsizetype read = readCp932Run(p, n, i, o)) {
                i += read;
                continue;
            }
            *o++ = char16_t(kEscapeBase + lead);
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            *o++ = QChar::highSurrogate(code);
            *o++ = QChar::lowSurrogate(code);
        } else {
            *o++ = char16_t(code);
        }
        i += length;
    }
    out.truncate(o - begin);
    return out;
}

// Decodes with iconv, escaping each byte that the converter refuses.
QString decodeRun(iconv_t cd, const char* data, qsizetype size) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QString out;
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(size);
    char buffer[4096];
    for (;;) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // The last call, with no input, ends a shift state.
        const bool flushing = inLeft == 0;
        const size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                       : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // iconv writes whole characters only, so each chunk decodes on its own.
        out.append(QString::fromUtf8(buffer, outPtr - buffer));
        if (result != size_t(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (error == E2BIG)
            continue;
        if (inLeft == 0)
            break;
        appendEscape(out, *in);
        ++in;
        --inLeft;
    }
    return out;
}

QByteArray encodeText(const QByteArray& codeset, const QString& text, bool* unfit = nullptr);

// The slow path of fromAnsi: one character at a time, each kept only when it encodes back to
// its own bytes.
QString decodeEachCharacter(const QByteArray& codeset, const QByteArray& bytes) {
    Converters& c = converters(codeset);
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype taken = 0;
        for (qsizetype length = 1; length <= 4 && i + length <= bytes.size(); ++length) {
            iconv(c.fromAnsi, nullptr, nullptr, nullptr, nullptr);
            char* in = const_cast<char*>(bytes.constData() + i);
            size_t inLeft = size_t(length);
            char buffer[64];
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            if (iconv(c.fromAnsi, &in, &inLeft, &outPtr, &outLeft) == size_t(-1))
                continue;
            const QString character = QString::fromUtf8(buffer, outPtr - buffer);
            taken = length;
            if (encodeText(codeset, character) == bytes.mid(i, length))
                out.append(character);
            else
                for (qsizetype k = 0; k < length; ++k)
                    appendEscape(out, bytes[i + k]);
            break;
        }
        if (taken == 0) {
            appendEscape(out, bytes[i]);
            taken = 1;
        }
        i += taken;
    }
    return out;
}

// Text to the code page: escapes become their bytes, a run between markers becomes CP932.
QByteArray encodeText(const QByteArray& codeset, const QString& text, bool* unfit) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && (units[first] & 0xFF00) != kEscapeBase)
        ++first;
    if (first == n)
        return encodeRun(codeset, text, unfit);

    const auto local = [&codeset, unfit](QStringView run) {
        return codeset == "UTF-8" ? encodeUtf8(run, unfit)
                                  : encodeEscaped(run, [&codeset, unfit](QStringView plain) {
                                        return encodeRun(codeset, plain, unfit);
                                    });
    };
    const auto asCp932 = [unfit](QStringView run) {
        return encodeEscaped(
            run, [unfit](QStringView plain) { return encodeWith(cp932(), plain, unfit); });
    };
    QByteArray out;
    bool inCp932 = false;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        const QStringView run = QStringView(text).sliced(runStart, end - runStart);
        if (!run.isEmpty())
            out += inCp932 ? asCp932(run) : local(run);
    };
    for (qsizetype i = 0; i < n;) {
        const bool begins = isMarker(units, n, i, kCp932Begin);
        if (begins || isMarker(units, n, i, kCp932End)) {
            flush(i);
            inCp932 = begins;
            i += 2;
            runStart = i;
            continue;
        }
        ++i;
    }
    flush(n);
    return out;
}

} // namespace

QByteArray ansiCodeset() {
    if (!g_forced.isEmpty())
        return g_forced;
    static const QByteArray fromLocale = localeCodeset();
    return fromLocale;
}

void setAnsiCodesetForTesting(const QByteArray& codeset) {
    g_forced = codeset.isEmpty() || !isUtf8Name(codeset) ? codeset : QByteArrayLiteral("UTF-8");
}

QByteArray wwwcCodeset() {
    if (!g_forcedWwwc.isEmpty())
        return g_forcedWwwc;
#ifdef _WIN32
    // WWWC and this program read the same system code page.
    return ansiCodeset();
#else
    static const QByteArray underWine = codesetOfCodePage(wineAnsiCodePage());
    return underWine;
#endif
}

void setWwwcCodesetForTesting(const QByteArray& codeset) {
    g_forcedWwwc = codeset.isEmpty() || !isUtf8Name(codeset) ? codeset : QByteArrayLiteral("UTF-8");
}

std::optional<QByteArray> encodeAnsi(const QString& text, const QByteArray& codeset) {
    bool unfit = false;
    QByteArray bytes = encodeText(codeset, text, &unfit);
    if (unfit)
        return std::nullopt;
    return bytes;
}

QString decodeAnsi(const QByteArray& bytes, const QByteArray& codeset) {
    if (codeset == "UTF-8" || bytes.isEmpty())
        return decodeUtf8(bytes);
    Converters& c = converters(codeset);
    if (c.fromAnsi == iconv_t(-1))
        return decodeUtf8(bytes);
    QString text = decodeRun(c.fromAnsi, bytes.constData(), bytes.size());
    // A code page may give two byte sequences one character (CP932's duplicate NEC and IBM
    // symbols); such a character is kept as its bytes so that writing it back changes nothing.
    if (encodeText(codeset, text) != bytes)
        text = decodeEachCharacter(codeset, bytes);
    return text;
}

std::optional<QByteArray> toAnsi(const QString& text) {
    return encodeAnsi(text, ansiCodeset());
}

QByteArray toAnsiForDisplay(const QString& text) {
    return encodeText(ansiCodeset(), text);
}

QString fromAnsi(const QByteArray& bytes) {
    return decodeAnsi(bytes, ansiCodeset());
}

QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes) {
    return truncateAnsi(bytes, maxBytes, ansiCodeset());
}

QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes, const QByteArray& codeset) {
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    if (codeset == "UTF-8") {
        // Step back over at most three continuation bytes to the start of the cut character.
        qsizetype cut = maxBytes;
        for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80;
             ++i)
            --cut;
        if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            cut = maxBytes; // not UTF-8 at all: any cut is as good as another
        return bytes.left(cut);
    }
    Converters& c = converters(codeset);
    if (c.fromAnsi == iconv_t(-1))
        return bytes.left(maxBytes);
    // Multi-byte code pages cannot be read backwards: walk the prefix from the start and cut
    // where the converter finds a character that the cut would split.
    const QByteArray prefix = bytes.left(maxBytes);
    iconv(c.fromAnsi, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(prefix.constData());
    size_t inLeft = size_t(prefix.size());
    char scratch[4096];
    while (inLeft > 0) {
        char* outPtr = scratch;
        size_t outLeft = sizeof scratch;
        if (iconv(c.fromAnsi, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL)
            return prefix.left(in - prefix.constData());
        if (errno != EILSEQ)
            break;
        ++in;
        --inLeft;
    }
    return prefix;
}

} // namespace platform
