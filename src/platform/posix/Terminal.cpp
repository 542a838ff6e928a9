#include "platform/posix/Terminal.h"

#include <cstdio>

namespace platform::posix {

std::vector<core::Text> commandLineArguments(int argc, char** argv,
                                             const core::CodePage& codePage) {
    std::vector<core::Text> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(codePage.decode(argv[i]));
    return args;
}

void writeStandardError(core::TextView text, const core::CodePage& codePage) {
    const core::Bytes bytes = codePage.encodeForDisplay(text) + '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform::posix
