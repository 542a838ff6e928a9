// Arbitrary bytes as an INI file: reading never crashes or hangs, and an edit changes only
// what it owns. The first bytes choose the edit and its names; the rest is the file.
#include "core/IniDocument.h"
#include "platform/posix/IconvCodePages.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using core::Bytes;
using core::BytesView;
using core::IniDocument;

namespace {

using Name = std::pair<std::string, std::string>; // section and key, both folded
using Snapshot = std::map<Name, std::string>;

std::string fold(BytesView text) {
    std::string folded;
    for (char c : text)
        folded += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return folded;
}

BytesView trimmed(BytesView text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Every readable section/key pair with the value it reads as.
Snapshot snapshot(const IniDocument& doc) {
    Snapshot values;
    for (const Bytes& section : doc.sectionNames()) {
        for (const IniDocument::Entry& entry : doc.sectionEntries(section)) {
            const Name name{fold(section), fold(entry.key)};
            if (values.count(name))
                continue; // the first entry of a key wins
            const std::optional<Bytes> read = doc.value(section, entry.key);
            if (!read || *read != entry.value.value_or(Bytes()))
                fail("value() disagrees with sectionEntries()");
            values[name] = *read;
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int op = in.ConsumeIntegralInRange(0, 2);
    const std::string sectionText = in.ConsumeRandomLengthString(24);
    const std::string keyText = in.ConsumeRandomLengthString(24);
    const std::string valueText = in.ConsumeRandomLengthString(48);
    const char* codesets[] = {"UTF-8", "CP932", "EUC-JP"};
    // The converters are opened once, as the program opens them.
    static const core::CodePage codePages[] = {platform::posix::codePage(codesets[0]),
                                               platform::posix::codePage(codesets[1]),
                                               platform::posix::codePage(codesets[2])};
    const core::CodePage& codePage = codePages[in.ConsumeIntegralInRange(0, 2)];
    const std::string fileText = in.ConsumeRemainingBytesAsString();

    const BytesView section(sectionText);
    const BytesView key(keyText);
    const BytesView value(valueText);

    // The code page's side of reading: conversions and cuts of whatever the file holds.
    if (codePage.encode(codePage.decode(fileText)) != fileText)
        fail("decode and encode back is not the identity");
    if (codePage.truncate(fileText, 1023).size() > 1023)
        fail("truncate longer than asked");

    IniDocument doc(fileText);
    if (doc.toBytes() != fileText)
        fail("parse and write back is not the identity");
    const Snapshot before = snapshot(doc);

    IniDocument::Edit edit = IniDocument::Edit::Refused;
    switch (op) {
    case 0:
        edit = doc.setValue(section, key, value);
        break;
    case 1:
        edit = doc.removeKey(section, key);
        break;
    default:
        edit = doc.removeSection(section);
        break;
    }
    const Bytes written = doc.toBytes();
    if (edit != IniDocument::Edit::Changed && written != fileText)
        fail("an edit that changed nothing changed the bytes");
    if (edit == IniDocument::Edit::Refused)
        return 0;

    const IniDocument reread(written);
    const Snapshot after = snapshot(reread);
    if (snapshot(doc) != after)
        fail("the edited document and its written text read differently");

    const std::string s = fold(trimmed(section));
    const std::string k = fold(trimmed(key));
    Snapshot expected = before;
    switch (op) {
    case 0:
        if (reread.value(section, key) != Bytes(value))
            fail("written key does not read back");
        expected[{s, k}] = valueText;
        break;
    case 1:
        if (reread.value(section, key))
            fail("removed key still reads");
        expected.erase({s, k});
        break;
    default:
        if (!reread.sectionEntries(section).empty() || reread.value(section, key))
            fail("removed section still reads");
        for (auto it = expected.begin(); it != expected.end();)
            it = it->first.first == s ? expected.erase(it) : std::next(it);
        break;
    }
    if (after != expected)
        fail("an entry that the edit does not own changed");
    return 0;
}
