#pragma once

#include "core/Text.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace core {

// One code page's conversion to and from text, as the system provides it (iconv, Win32). It is
// strict: it stops where a character does not convert and never puts a substitute in its place;
// CodePage decides what becomes of that character. A converter may keep a shift state between
// calls, so one serves one thread at a time.
class CodePageConverter {
public:
    virtual ~CodePageConverter() = default;

    struct Decoded {
        std::size_t read = 0;    // bytes read; all of them when the input decoded to its end
        bool incomplete = false; // reading stopped at a character that the input cuts short
    };
    // Appends the characters of bytes to text, up to the first sequence that is no whole
    // character of the code page. With resume, a stateful code page goes on in the shift state
    // of the previous call instead of its initial one. Input read to its end also ends the
    // shift state, so what the converter held back reaches text.
    virtual Decoded decode(BytesView bytes, Text& text, bool resume = false) const = 0;

    // Appends text in the code page to bytes, up to the first character (a surrogate pair is
    // one, half a pair none) that the code page cannot hold; returns the UTF-16 units read.
    // Every call starts and ends in the initial shift state.
    virtual std::size_t encode(TextView text, Bytes& bytes) const = 0;
};

// A code page with the rules that keep a file's bytes whatever they are: text read from any
// bytes writes back as exactly those bytes, and text that the code page cannot hold is refused
// rather than stored with a substitute.
//
// Bytes that do not decode read as the lone surrogate U+DC00 + byte, which no real text holds.
// Under UTF-8, a run of bytes that is not UTF-8 but is CP932 (a file made on Windows) reads as
// its CP932 characters between two invisible tag characters, U+E0001 and U+E007F, so that it
// shows readably and is written back as CP932, in any code page.
class CodePage {
public:
    // name as iconv spells it ("CP932", "UTF-8"); "UTF-8" is converted here, every other code
    // page by converter. cp932 reads and writes the CP932 runs described above; without it no
    // such run is read, and a run's text is written as UTF-8. Any other code page without a
    // converter reads and writes as UTF-8 and is cut anywhere.
    CodePage(std::string name, std::shared_ptr<const CodePageConverter> converter,
             std::shared_ptr<const CodePageConverter> cp932 = nullptr);

    const std::string& name() const { return name_; }

    // Code page to text, losslessly: encode(decode(bytes)) == bytes for any bytes whatsoever.
    // A character whose bytes would not encode back to the same bytes (CP932's duplicate NEC
    // and IBM codes) is kept as its bytes.
    Text decode(BytesView bytes) const;
    // Text to the code page, or nothing when the code page cannot hold one of its characters.
    // What decode read from bytes that did not decode becomes those bytes again.
    std::optional<Bytes> encode(TextView text) const;
    // Text for people to read (the terminal, standard error), where "?" for a character the
    // code page cannot hold is better than nothing, and a CP932 run is its characters in this
    // code page. Never for a file.
    Bytes encodeForDisplay(TextView text) const;

    // text as a person reads and types it: without the invisible marks around a CP932 run, so
    // that a name from a file made on Windows matches what is typed and shows as it is.
    static Text readable(TextView text);
    // The longest prefix of bytes, at most maxBytes long, that does not end inside a character.
    Bytes truncate(BytesView bytes, std::size_t maxBytes) const;

private:
    bool isUtf8() const { return name_ == "UTF-8"; }
    Bytes encodeText(TextView text, bool* unfit) const;
    Bytes encodeRun(TextView text, bool* unfit) const;
    Text decodeEachCharacter(BytesView bytes) const;

    std::string name_;
    std::shared_ptr<const CodePageConverter> converter_;
    std::shared_ptr<const CodePageConverter> cp932_;
};

} // namespace core
