#include "platform/AnsiCodePage.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

QMutex g_forcedMutex;
QByteArray g_forced; // guarded by g_forcedMutex
std::atomic<bool> g_isForced{false};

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

// One pair of converters per thread, reopened when the codeset changes.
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
    thread_local Converters c;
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

// Text without escapes to the code page.
QByteArray encodeRun(const QByteArray& codeset, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    if (codeset == "UTF-8" || utf8.isEmpty())
        return utf8;
    Converters& c = converters(codeset);
    if (c.toAnsi == iconv_t(-1))
        return utf8;
    QByteArray out;
    convert(c.toAnsi, utf8, out,
            [](iconv_t cd, const char* at, size_t, char*& outPtr, size_t& outLeft, auto& grow) {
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

// An undecodable byte b is carried in the text as the lone low surrogate U+DC00 + b.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(const QString& text, qsizetype at) {
    const char16_t c = text[at].unicode();
    // The low half of a real surrogate pair is text, not an escape.
    return c >= kEscapeBase && c <= kEscapeBase + 0xFF &&
           (at == 0 || !QChar::isHighSurrogate(text[at - 1].unicode()));
}

void appendEscape(QString& text, char byte) {
    text.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(byte))));
}

// UTF-8 as the standard has it (no overlong forms, no surrogates, nothing above U+10FFFF):
// every other byte is escaped, so that the decoded text encodes back to exactly these bytes.
QString decodeUtf8(const QByteArray& bytes) {
    // Qt's decoder is the fast one; it marks what it cannot decode with U+FFFD, and drops a
    // leading byte-order mark, and only then does the byte-wise walk below have to run.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        QString quick = QString::fromUtf8(bytes);
        if (!quick.contains(QChar(0xFFFD)))
            return quick;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // At most one UTF-16 unit per byte.
    QString out(n, Qt::Uninitialized);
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
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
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

// Text with escapes to UTF-8 in one pass; a lone surrogate that is no escape becomes "?", as
// Qt's own encoder has it.
QByteArray encodeUtf8(const QString& text) {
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
        if (isEscape(text, i)) {
            *o++ = char(code - kEscapeBase);
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            code = QChar::surrogateToUcs4(char16_t(code), units[++i]);
        } else if (QChar::isSurrogate(code)) {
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
            if (encodeRun(codeset, character) == bytes.mid(i, length))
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

} // namespace

QByteArray ansiCodeset() {
    if (g_isForced.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_forcedMutex);
        if (!g_forced.isEmpty())
            return g_forced;
    }
    static const QByteArray fromLocale = localeCodeset();
    return fromLocale;
}

void setAnsiCodesetForTesting(const QByteArray& codeset) {
    QMutexLocker lock(&g_forcedMutex);
    g_forced = codeset.isEmpty() || !isUtf8Name(codeset) ? codeset : QByteArrayLiteral("UTF-8");
    g_isForced.store(!g_forced.isEmpty(), std::memory_order_release);
}

QByteArray toAnsi(const QString& text) {
    const QByteArray codeset = ansiCodeset();
    const auto* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype escape = 0;
    while (escape < n && ((units[escape] & 0xFF00) != kEscapeBase || !isEscape(text, escape)))
        ++escape;
    if (escape == n)
        return encodeRun(codeset, text);
    if (codeset == "UTF-8")
        return encodeUtf8(text);
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = escape; i < n; ++i) {
        if (!isEscape(text, i))
            continue;
        out += encodeRun(codeset, QStringView(text).sliced(runStart, i - runStart));
        out += static_cast<char>(units[i] - kEscapeBase);
        runStart = i + 1;
    }
    return out + encodeRun(codeset, QStringView(text).sliced(runStart));
}

QString fromAnsi(const QByteArray& bytes) {
    const QByteArray codeset = ansiCodeset();
    if (codeset == "UTF-8" || bytes.isEmpty())
        return decodeUtf8(bytes);
    Converters& c = converters(codeset);
    if (c.fromAnsi == iconv_t(-1))
        return decodeUtf8(bytes);
    QString text = decodeRun(c.fromAnsi, bytes.constData(), bytes.size());
    // A code page may give two byte sequences one character (CP932's duplicate NEC and IBM
    // symbols); such a character is kept as its bytes so that writing it back changes nothing.
    if (toAnsi(text) != bytes)
        text = decodeEachCharacter(codeset, bytes);
    return text;
}

QByteArray truncateAnsi(const QByteArray& bytes, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    const QByteArray codeset = ansiCodeset();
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
