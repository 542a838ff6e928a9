#include "core/support/TempFolder.h"
#include "support/Programs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

// trelvy.exe started as a shell or a script starts it: the options answer on the standard
// output they were given (a file, a pipe), with the exit statuses of the Linux program, and the
// program reads the trelvy.ini beside itself, never the one in the working folder.
namespace {

using namespace std::chrono_literals;

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() {
        std::filesystem::create_directories(folder.path("app"));
        std::filesystem::copy_file(windowsPath(TRELVY_EXE), folder.path("app") / "trelvy.exe");
        folder.write("app/trelvy.ini",
                     "[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=Office\r\nPROFILE.1=Home\r\n"
                     "WWWC.INI=" +
                         folder.path("wwwc.ini").string() +
                         "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                         "[PROFILE.1]\r\nProxy=0\r\npServer=proxy.home\r\npPort=3128\r\n");
        // What the program must not read.
        folder.write("work/trelvy.ini", "[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Wrong\r\n");
    }

    struct Run {
        long status = -1;
        std::string out;
        std::string err;
    };
    // trelvy.exe with arguments, its output into a file or a pipe, its errors into a pipe.
    Run run(const std::wstring& arguments, bool outputToFile) {
        const std::wstring exe = (folder.path("app") / "trelvy.exe").wstring();
        const std::wstring outFile = folder.path("out.txt").wstring();
        Run result;
        Pipe errors;
        Pipe output;
        Inheritable file(outputToFile ? Inheritable::file(outFile) : nullptr);
        {
            Program program(L"\"" + exe + L"\" " + arguments, folder.path("work").wstring(),
                            outputToFile ? file.get() : output.writeEnd(), errors.writeEnd());
            EXPECT_TRUE(program.started());
            file.reset();
            output.closeWriteEnd();
            errors.closeWriteEnd();
            result.status = program.wait(60s);
        }
        result.out = outputToFile ? folder.read("out.txt") : output.readAll();
        result.err = errors.readAll();
        return result;
    }

    TempFolder folder;
};

TEST_F(CommandLineTest, OptionsAnswerOnARedirectedOutputWithTheirStatus) {
    struct Case {
        const wchar_t* arguments;
        std::string out;
        long status;
    };
    const Case cases[] = {
        {L"--version", "trelvy 1.0.0.0\r\n", 0},
        {L"--list", "Office\r\nHome\r\n", 0},
        // No wwwc.ini yet: status 2, nothing printed.
        {L"--current", "", 2},
    };
    for (const bool toFile : {true, false}) {
        for (const Case& c : cases) {
            const Run result = run(c.arguments, toFile);
            EXPECT_EQ(result.status, c.status) << c.arguments << (toFile ? " (file)" : " (pipe)");
            EXPECT_EQ(result.out, c.out) << c.arguments << (toFile ? " (file)" : " (pipe)");
        }
    }

    folder.write("wwwc.ini", "[PROXY]\r\nProxy=0\r\npServer=proxy.home\r\npPort=3128\r\n");
    const Run current = run(L"--current", false);
    EXPECT_EQ(current.status, 0);
    EXPECT_EQ(current.out, "Home\r\n");

    const Run help = run(L"--help", false);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--current"), std::string::npos);
    EXPECT_NE(help.out.find("\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, MistakesOfTheCallerAreToldOnStandardError) {
    // "/p" without a name.
    const Run missing = run(L"/p", false);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("trelvy: /p"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.substr(missing.err.size() - 2), "\r\n");

    // --current without a wwwc.ini: the message line on standard error.
    const Run current = run(L"--current", false);
    EXPECT_EQ(current.status, 2);
    EXPECT_EQ(current.err.rfind("Marovin For WWWC: ", 0), 0u) << current.err;
}

TEST_F(CommandLineTest, ASilentSwitchWritesWwwcIniAndEndsWithoutAWindow) {
    folder.write("wwwc.ini", "[Main]\r\nKeep=1\r\n");
    const Run result = run(L"/s /p home", false);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(folder.read("wwwc.ini"),
              "[Main]\r\nKeep=1\r\n[PROXY]\r\nProxy=0\r\npServer=proxy.home\r\npPort=3128\r\n"
              "pNoCache=\r\npUsePass=\r\npUser=\r\npPass=\r\n");
    // Never placed, never shown: no position written; the working folder's file untouched.
    EXPECT_EQ(folder.read("app/trelvy.ini").find("WINPOS"), std::string::npos);
    EXPECT_EQ(folder.read("work/trelvy.ini"),
              "[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Wrong\r\n");
}

} // namespace
