#include "platform/posix/Terminal.h"
#include "platform/posix/IconvCodePages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

TEST(TerminalTest, ArgumentsAreDecodedLosslesslyFromTheCodePage) {
    std::string program = "trelvy", p = "/p", eucJp = "\xC6\xFC\xCB\xDC", broken = "x\xFF";
    char* argv[] = {program.data(), p.data(), eucJp.data(), broken.data(), nullptr};
    const std::vector<core::Text> args =
        platform::posix::commandLineArguments(4, argv, platform::posix::codePage("EUC-JP"));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], u"/p");
    EXPECT_EQ(args[1], u"日本");
    EXPECT_EQ(args[2], core::Text(u"x") + char16_t(0xDCFF)) << "kept as its byte";
}

// What reaches standard error, read back through a pipe put in its place.
std::string standardErrorOf(const core::Text& text, const core::CodePage& codePage) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fds[1], 2);
    close(fds[1]);
    platform::posix::writeStandardError(text, codePage);
    dup2(saved, 2);
    close(saved);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(fds[0]);
    return out;
}

TEST(TerminalTest, StandardErrorIsWrittenInTheCodePageWithQuestionMarksForTheRest) {
    EXPECT_EQ(standardErrorOf(u"日本 \u00e9", platform::posix::codePage("CP932")),
              "\x93\xFA\x96\x7B ?\n");
    EXPECT_EQ(standardErrorOf(u"日本", platform::posix::codePage("UTF-8")),
              "\xE6\x97\xA5\xE6\x9C\xAC\n");
}

} // namespace
