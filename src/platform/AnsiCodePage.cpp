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

QString fromAnsi(const QByteArray& bytes) {
    const QByteArray codeset = ansiCodeset();
    if (codeset == "UTF-8" || bytes.isEmpty())
        return QString::fromUtf8(bytes);
    Converters& c = converters(codeset);
    if (c.fromAnsi == iconv_t(-1))
        return QString::fromUtf8(bytes);
    QByteArray out;
    convert(c.fromAnsi, bytes, out,
            [](iconv_t, const char*, size_t, char*& outPtr, size_t& outLeft, auto& grow) {
                static const char replacement[] = "\xEF\xBF\xBD";
                while (outLeft < 3)
                    grow();
                std::copy(replacement, replacement + 3, outPtr);
                outPtr += 3;
                outLeft -= 3;
                return size_t(1);
            });
    return QString::fromUtf8(out);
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
