// Speed of the code page's conversions on a value of 1 KB, the longest that a read returns:
// text the code page decodes, and a CP932 value read under UTF-8, whose bytes travel as
// escapes.
#include "platform/posix/ProcessServices.h"

#include <benchmark/benchmark.h>

namespace {

struct CodePageCase {
    const char* codeset;
    const char* pattern; // repeated to 1 KB
};

const CodePageCase Cases[] = {
    {"UTF-8", "proxy.example.com:8080 "},
    {"UTF-8",
     "\xE4\xBC\x9A\xE7\xA4\xBE\xE3\x81\xAE\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xAD\xE3\x82\xB7"},
    {"UTF-8", "\x89\xEF\x8E\xD0\x82\xCC\x83\x76\x83\x8D\x83\x4C\x83\x56"},
    {"EUC-JP", "\xB2\xF1\xBC\xD2\xA4\xCE\xA5\xD7\xA5\xED\xA5\xAD\xA5\xB7"},
    {"CP932", "\x89\xEF\x8E\xD0\x82\xCC\x83\x76\x83\x8D\x83\x4C\x83\x56"},
};

std::string value(const CodePageCase& c) {
    std::string bytes;
    while (bytes.size() < 1023)
        bytes += c.pattern;
    return bytes.substr(0, 1023);
}

void BM_CodePageRoundTrip(benchmark::State& state) {
    const CodePageCase& c = Cases[state.range(0)];
    const core::CodePage& codePage = platform::posix::codePageOf(c.codeset);
    const std::string bytes = value(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(codePage.encode(codePage.decode(bytes)));
    state.SetLabel(std::string(c.codeset) + (state.range(0) == 2 ? " (CP932 bytes)" : ""));
}
BENCHMARK(BM_CodePageRoundTrip)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
