#include "core/CodePage.h"

#include <algorithm>
#include <utility>

namespace core {

namespace {

// An undecodable byte b is carried in the text as the lone low surrogate U+DC00 + b.
constexpr char16_t kEscapeBase = 0xDC00;

// A run of CP932 text is carried between two tag characters, which are invisible, deprecated
// and never typed: the text shows readably and is written back as CP932.
constexpr char32_t kCp932Begin = 0xE0001;
constexpr char32_t kCp932End = 0xE007F;

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool isSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}
char16_t highSurrogate(char32_t code) {
    return char16_t(0xD800 + ((code - 0x10000) >> 10));
}
char16_t lowSurrogate(char32_t code) {
    return char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
}

bool isEscape(TextView text, std::size_t at) {
    const char16_t c = text[at];
    // The low half of a real surrogate pair is text, not an escape.
    return (c & 0xFF00) == kEscapeBase && (at == 0 || !isHighSurrogate(text[at - 1]));
}

bool isMarker(TextView text, std::size_t at, char32_t marker) {
    return at + 1 < text.size() && text[at] == highSurrogate(marker) &&
           text[at + 1] == lowSurrogate(marker);
}

void appendEscape(Text& text, char byte) {
    text.push_back(char16_t(kEscapeBase + static_cast<unsigned char>(byte)));
}

// Text without escapes through a converter. A character that the code page cannot hold
// becomes "?" and sets *unfit, so that callers who store text can refuse it; "?" goes through
// the converter too, as any other character.
Bytes encodeWith(const CodePageConverter& converter, TextView text, bool* unfit) {
    Bytes out;
    std::size_t at = 0;
    while (at < text.size()) {
        at += converter.encode(text.substr(at), out);
        if (at >= text.size())
            break;
        if (unfit)
            *unfit = true;
        converter.encode(u"?", out);
        at += isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]) ? 2
                                                                                                : 1;
    }
    return out;
}

// Text with escapes to UTF-8 in one pass: escapes become their bytes; a lone surrogate that is
// no escape becomes "?" and sets *unfit.
Bytes encodeUtf8(TextView text, bool* unfit) {
    const std::size_t n = text.size();
    Bytes out(n * 3, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t code = text[i];
        if (code < 0x80) {
            *o++ = char(code);
            continue;
        }
        if (isEscape(text, i)) {
            *o++ = char(code - kEscapeBase);
            continue;
        }
        if (isHighSurrogate(code) && i + 1 < n && isLowSurrogate(text[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (isSurrogate(code)) {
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
    out.resize(std::size_t(o - out.data()));
    return out;
}

// Text through a converter, or as UTF-8 where there is none.
Bytes encodeOrUtf8(const CodePageConverter* converter, TextView text, bool* unfit) {
    return converter ? encodeWith(*converter, text, unfit) : encodeUtf8(text, unfit);
}

// Text with escapes and no markers: escapes become their bytes, the runs between them go
// through encode.
template <typename Encode> Bytes encodeEscaped(TextView text, Encode encode) {
    Bytes out;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isEscape(text, i))
            continue;
        out += encode(text.substr(runStart, i - runStart));
        out += static_cast<char>(text[i] - kEscapeBase);
        runStart = i + 1;
    }
    return out + encode(text.substr(runStart));
}

// Decodes through a converter, escaping each byte that it refuses.
Text decodeRun(const CodePageConverter& converter, BytesView bytes) {
    Text out;
    std::size_t at = 0;
    bool resume = false;
    for (;;) {
        // Called once more with no input after a last escaped byte, to end the shift state.
        at += converter.decode(bytes.substr(at), out, resume).read;
        if (at >= bytes.size())
            break;
        appendEscape(out, bytes[at]);
        ++at;
        resume = true;
    }
    return out;
}

// The CP932 character of one or two bytes, when it encodes back to exactly these bytes.
std::optional<char16_t> cp932Character(const CodePageConverter& cp932, BytesView bytes) {
    Text character;
    if (cp932.decode(bytes, character).read != bytes.size() || character.size() != 1 ||
        encodeWith(cp932, character, nullptr) != bytes)
        return std::nullopt;
    return character[0];
}

// The length of the CP932 character that begins with lead: one byte for half-width katakana,
// two for a lead byte, 0 for a byte that begins none.
std::size_t cp932Length(unsigned char lead) {
    if (lead >= 0xA1 && lead <= 0xDF)
        return 1;
    return (lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0 ? 2 : 0;
}

unsigned char byteAt(BytesView bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// Reads CP932 characters from bytes[at] on, up to the next ASCII byte or the first byte that
// is none; writes them between the markers to out (room for five units a byte) and returns the
// bytes read (0 for none).
std::size_t readCp932Run(const CodePageConverter& cp932, BytesView bytes, std::size_t at,
                         char16_t*& out) {
    const std::size_t size = bytes.size();
    char16_t* const start = out;
    out += 2;
    std::size_t i = at;
    // Most often the whole run is good CP932: one conversion each way settles it.
    std::size_t end = at;
    while (end < size && byteAt(bytes, end) >= 0x80) {
        const std::size_t length = cp932Length(byteAt(bytes, end));
        if (length == 0 || end + length > size)
            break;
        end += length;
    }
    if (end - at > 2) {
        const BytesView whole = bytes.substr(at, end - at);
        const Text run = decodeRun(cp932, whole);
        // No escapes, nothing beyond the BMP.
        const bool clean = !run.empty() && std::none_of(run.begin(), run.end(), [](char16_t u) {
            return (u & 0xF800) == 0xD800;
        });
        if (clean && encodeWith(cp932, run, nullptr) == whole) {
            out = std::copy(run.begin(), run.end(), out);
            i = end;
        }
    }
    while (i < size && byteAt(bytes, i) >= 0x80) {
        const std::size_t length = cp932Length(byteAt(bytes, i));
        if (length == 0 || i + length > size)
            break;
        const std::optional<char16_t> character = cp932Character(cp932, bytes.substr(i, length));
        if (!character)
            break;
        *out++ = *character;
        i += length;
    }
    if (i == at) {
        out = start;
        return 0;
    }
    start[0] = highSurrogate(kCp932Begin);
    start[1] = lowSurrogate(kCp932Begin);
    *out++ = highSurrogate(kCp932End);
    *out++ = lowSurrogate(kCp932End);
    return i - at;
}

// UTF-8 as the standard has it (no overlong forms, no surrogates, nothing above U+10FFFF).
// Bytes that are not UTF-8 are most often CP932, from a file made on Windows: such a run
// reads as CP932 between markers; any other byte is escaped. Either way the text encodes
// back to exactly these bytes.
Text decodeUtf8(BytesView bytes, const CodePageConverter* cp932) {
    const std::size_t n = bytes.size();
    // UTF-8 never takes more units than bytes; from the first byte that is not UTF-8 on, up
    // to five a byte: a CP932 run of one byte between its markers.
    Text out(n, u'\0');
    char16_t* o = out.data();
    bool grown = false;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = byteAt(bytes, i);
        if (lead < 0x80) {
            *o++ = lead;
            ++i;
            continue;
        }
        std::size_t length = 0;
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
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byteAt(bytes, i + k) & 0xC0) == 0x80;
            code = (code << 6) | (byteAt(bytes, i + k) & 0x3F);
        }
        // A tag character in the file would read as a marker: it stays bytes.
        valid = valid && code >= least && code <= 0x10FFFF && !isSurrogate(code) &&
                code != kCp932Begin && code != kCp932End;
        if (!valid) {
            if (!grown) {
                const std::size_t used = std::size_t(o - out.data());
                out.resize(used + 5 * (n - i));
                o = out.data() + used;
                grown = true;
            }
            if (cp932) {
                if (const std::size_t read = readCp932Run(*cp932, bytes, i, o)) {
                    i += read;
                    continue;
                }
            }
            *o++ = char16_t(kEscapeBase + lead);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            *o++ = highSurrogate(code);
            *o++ = lowSurrogate(code);
        } else {
            *o++ = char16_t(code);
        }
        i += length;
    }
    out.resize(std::size_t(o - out.data()));
    return out;
}

} // namespace

CodePage::CodePage(std::string name, std::shared_ptr<const CodePageConverter> converter,
                   std::shared_ptr<const CodePageConverter> cp932)
    : name_(std::move(name)), converter_(std::move(converter)), cp932_(std::move(cp932)) {}

Bytes CodePage::encodeRun(TextView text, bool* unfit) const {
    if (isUtf8())
        return encodeUtf8(text, unfit);
    return encodeOrUtf8(converter_.get(), text, unfit);
}

// Escapes become their bytes, a run between markers becomes CP932.
Bytes CodePage::encodeText(TextView text, bool* unfit) const {
    const std::size_t n = text.size();
    // Markers hold a low surrogate of this range too.
    if (std::none_of(text.begin(), text.end(),
                     [](char16_t u) { return (u & 0xFF00) == kEscapeBase; }))
        return encodeRun(text, unfit);

    const auto local = [this, unfit](TextView run) {
        return isUtf8()
                   ? encodeUtf8(run, unfit)
                   : encodeEscaped(run, [this, unfit](TextView p) { return encodeRun(p, unfit); });
    };
    const auto asCp932 = [this, unfit](TextView run) {
        return encodeEscaped(
            run, [this, unfit](TextView p) { return encodeOrUtf8(cp932_.get(), p, unfit); });
    };
    Bytes out;
    bool inCp932 = false;
    std::size_t runStart = 0;
    const auto flush = [&](std::size_t end) {
        const TextView run = text.substr(runStart, end - runStart);
        if (!run.empty())
            out += inCp932 ? asCp932(run) : local(run);
    };
    for (std::size_t i = 0; i < n;) {
        const bool begins = isMarker(text, i, kCp932Begin);
        if (begins || isMarker(text, i, kCp932End)) {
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

// The slow path of decode: one character at a time, each kept only when it encodes back to
// its own bytes.
Text CodePage::decodeEachCharacter(BytesView bytes) const {
    Text out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= 4 && i + length <= bytes.size(); ++length) {
            const BytesView sequence = bytes.substr(i, length);
            Text character;
            if (converter_->decode(sequence, character).read != length)
                continue;
            taken = length;
            if (encodeText(character, nullptr) == sequence)
                out += character;
            else
                for (char byte : sequence)
                    appendEscape(out, byte);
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

Text CodePage::decode(BytesView bytes) const {
    if (isUtf8() || bytes.empty() || !converter_)
        return decodeUtf8(bytes, cp932_.get());
    Text text = decodeRun(*converter_, bytes);
    // A code page may give two byte sequences one character (CP932's duplicate NEC and IBM
    // symbols); such a character is kept as its bytes so that writing it back changes nothing.
    if (encodeText(text, nullptr) != bytes)
        text = decodeEachCharacter(bytes);
    return text;
}

std::optional<Bytes> CodePage::encode(TextView text) const {
    bool unfit = false;
    Bytes bytes = encodeText(text, &unfit);
    if (unfit)
        return std::nullopt;
    return bytes;
}

Bytes CodePage::encodeForDisplay(TextView text) const {
    return encodeText(readable(text), nullptr);
}

Text CodePage::readable(TextView text) {
    // The marks are U+E0001 and U+E007F, each a surrogate pair; a file's own tag characters never
    // read as them (they stay bytes).
    constexpr char16_t high = 0xDB40;
    if (text.find(high) == TextView::npos)
        return Text(text);
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == high && i + 1 < text.size() &&
            (text[i + 1] == 0xDC01 || text[i + 1] == 0xDC7F)) {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

Bytes CodePage::truncate(BytesView bytes, std::size_t maxBytes) const {
    if (maxBytes == 0)
        return {};
    if (bytes.size() <= maxBytes)
        return Bytes(bytes);
    if (isUtf8()) {
        // Step back over at most three continuation bytes to the start of the cut character.
        std::size_t cut = maxBytes;
        for (int i = 0; i < 3 && cut > 0 && (byteAt(bytes, cut) & 0xC0) == 0x80; ++i)
            --cut;
        if ((byteAt(bytes, cut) & 0xC0) == 0x80)
            cut = maxBytes; // not UTF-8 at all: any cut is as good as another
        return Bytes(bytes.substr(0, cut));
    }
    const BytesView prefix = bytes.substr(0, maxBytes);
    if (!converter_)
        return Bytes(prefix);
    // Multi-byte code pages cannot be read backwards: walk the prefix from the start and cut
    // where the converter finds a character that the cut would split.
    Text scratch;
    std::size_t at = 0;
    bool resume = false;
    while (at < prefix.size()) {
        const CodePageConverter::Decoded decoded =
            converter_->decode(prefix.substr(at), scratch, resume);
        scratch.clear();
        at += decoded.read;
        if (at >= prefix.size())
            break;
        if (decoded.incomplete)
            return Bytes(prefix.substr(0, at));
        ++at;
        resume = true;
    }
    return Bytes(prefix);
}

} // namespace core
