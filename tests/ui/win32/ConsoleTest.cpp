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

TEST_F(CommandLineTest, StartedFromAConsoleWithoutRedirectionTheAnswerGoesToThatConsole) {
    // The test's own console stands for cmd.exe's. Windows gives a window-subsystem program
    // started from it no standard handles, and it attaches to the console; Wine hands it the
    // console's handles as well, so here the test shows where the answer appears, not which of
    // the two ways took it there.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring line = L"\"" + (folder.path("app") / "trelvy.exe").wstring() + L"\" --list";
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.path("work").wstring().c_str(), &startup, &info));
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
        DWORD status = 99;
        GetExitCodeProcess(info.hProcess, &status);
        EXPECT_EQ(status, 0u);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &buffer));
    std::wstring shown;
    for (SHORT row = 0; row <= buffer.dwCursorPosition.Y; ++row) {
        std::wstring text(static_cast<std::size_t>(buffer.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), {0, row},
                                    &read);
        text.resize(read);
        text.erase(text.find_last_not_of(L' ') + 1);
        shown += text + L"\n";
    }
    CloseHandle(screen);
    FreeConsole();
    EXPECT_NE(shown.find(L"Office\nHome\n"), std::wstring::npos)
        << std::string(shown.begin(), shown.end());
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

// The message box that process pid shows, once its text is in; nullptr when none comes.
HWND waitForBox(DWORD pid, std::chrono::milliseconds bound) {
    struct Search {
        DWORD pid;
        HWND found = nullptr;
    };
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        Search search{pid};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (owner == s.pid && std::wstring(name) == L"#32770" &&
                    GetDlgItem(window, 0xFFFF) &&
                    GetWindowTextLengthW(GetDlgItem(window, 0xFFFF))) {
                    s.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(50);
    }
    return nullptr;
}

TEST_F(CommandLineTest, AProfileOptionWithoutANameFromAShortcutSaysSoInABox) {
    // As Explorer starts a shortcut's program: no console to attach to, no standard handles.
    FreeConsole();
    const std::wstring exe = (folder.path("app") / "trelvy.exe").wstring();
    const std::string before = folder.read("app/trelvy.ini");
    Program program(L"\"" + exe + L"\" /p", folder.path("work").wstring());
    ASSERT_TRUE(program.started());
    const HWND box = waitForBox(program.pid(), 30s);
    ASSERT_NE(box, nullptr) << "no box for the missing name";
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_EQ(std::wstring(text).rfind(L"trelvy: /p ", 0), 0u);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.wait(30s), 2);
    EXPECT_EQ(folder.read("app/trelvy.ini"), before);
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

// A trelvy.ini that the Linux build wrote is UTF-8, with or without a byte-order mark: its names
// list and match as they read there, and a switch writes WWWC's code page (here the C locale's,
// CP1252, as Wine takes it), never UTF-8 bytes.
TEST_F(CommandLineTest, ATrelvyIniInUtf8IsReadAsUtf8AndSwitchedInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "Wine takes CP1252 for the C locale";
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(bom.empty() ? "without a byte-order mark" : "with a byte-order mark");
        folder.write("app/trelvy.ini",
                     bom +
                         "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=B\xC3\xBCro\nPROFILE.1=Zuhause\n"
                         "WWWC.INI=" +
                         folder.path("wwwc.ini").string() +
                         "\n[PROFILE.0]\nProxy=1\npServer=proxy.b\xC3\xBCro\npPort=8080\n"
                         "pUser=J\xC3\xBCrgen\n[PROFILE.1]\nProxy=0\n");
        folder.write("wwwc.ini", "[Main]\r\nKeep=1\r\n");
        EXPECT_EQ(run(L"--list", true).out, "B\xFCro\r\nZuhause\r\n");
        const Run result = run(L"/s /p b\u00fcro", false);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(folder.read("wwwc.ini"),
                  "[Main]\r\nKeep=1\r\n[PROXY]\r\nProxy=1\r\npServer=proxy.b\xFCro\r\n"
                  "pPort=8080\r\npNoCache=\r\npUsePass=\r\npUser=J\xFCrgen\r\npPass=\r\n");
        EXPECT_EQ(run(L"--current", false).out, "B\xFCro\r\n");
    }
}

// --add-current: wwwc.ini's PROXY section, read in the ANSI code page as WWWC reads it, saved at
// once as a new profile of the trelvy.ini beside the program, in that file's own encoding.
TEST_F(CommandLineTest, AddCurrentSavesWwwcsSettingsAsANewProfile) {
    ASSERT_EQ(GetACP(), 1252u) << "Wine takes CP1252 for the C locale";
    // Every key there: --current counts a missing key as empty, the new profile its default.
    folder.write("wwwc.ini", "[PROXY]\r\nProxy=1\r\npServer=proxy.b\xFCro\r\npPort=81\r\n"
                             "pNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n");
    const Run added = run(L"--add-current Lab B\u00fcro", false);
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "");
    EXPECT_EQ(added.err, "");
    EXPECT_EQ(run(L"--list", false).out, "Office\r\nHome\r\nLab B\xFCro\r\n");
    EXPECT_EQ(run(L"--current", false).out, "Lab B\xFCro\r\n");
    const std::string saved = folder.read("app/trelvy.ini");
    EXPECT_NE(saved.find("[PROFILE.2]\r\nProxy=1\r\npServer=proxy.b\xFCro\r\npPort=81\r\n"
                         "pNoCache=0\r\n"),
              std::string::npos)
        << saved;

    // A name taken, and no wwwc.ini: status 1, a line on standard error, the file as it was.
    for (const wchar_t* arguments : {L"--add-current Office", L"--add-current"}) {
        const Run refused = run(arguments, false);
        EXPECT_EQ(refused.status, 1) << arguments;
        EXPECT_EQ(refused.err.rfind("Marovin For WWWC: ", 0), 0u) << refused.err;
        EXPECT_EQ(folder.read("app/trelvy.ini"), saved);
    }
    std::filesystem::remove(folder.path("wwwc.ini"));
    const Run missing = run(L"--add-current New", false);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Marovin For WWWC: ", 0), 0u) << missing.err;
    EXPECT_EQ(folder.read("app/trelvy.ini"), saved);
}

// WWWC's stand-in, saving into the wwwc.ini that the switch writes, once its window is up.
class WwwcRunning {
public:
    explicit WwwcRunning(const TempFolder& folder)
        : m_program(L"\"" + windowsPath(WWWC_EXE) + L"\" --save-delay-ms 200 --ini \"" +
                        folder.path("wwwc.ini").wstring() + L"\"",
                    L"", m_pipe.writeEnd(), nullptr) {
        m_pipe.closeWriteEnd();
        EXPECT_TRUE(m_pipe.waitForLine("ready", 30s)) << "the stand-in did not come up";
    }
    const Program& program() const { return m_program; }

private:
    Pipe m_pipe;
    Program m_program;
};

TEST_F(CommandLineTest, ASilentSwitchClosesWwwcAndWaitsForItsSaveBeforeWriting) {
    folder.write("wwwc.ini", "[Main]\r\nKeep=1\r\n");
    const WwwcRunning wwwc(folder);
    const Run result = run(L"/s /p home", false);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(wwwc.program().running());
    // WWWC's own save came first, and the switch's values are the ones that stay.
    const std::string bytes = folder.read("wwwc.ini");
    EXPECT_NE(bytes.find("Saved=1"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("pServer=proxy.home\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("pPort=3128\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("fake.example"), std::string::npos) << bytes;
}

// The box that a process of ours shows, once it is up.
HWND boxOf(DWORD pid) {
    for (int i = 0; i < 3000; ++i) {
        HWND box = nullptr;
        while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(box, &owner);
            if (owner == pid && IsWindowVisible(box))
                return box;
        }
        Sleep(10);
    }
    return nullptr;
}

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

TEST_F(CommandLineTest, WhenTheUserKeepsWwwcAtStartTheProgramEndsAndTouchesNoFile) {
    folder.write("wwwc.ini", "[Main]\r\nKeep=1\r\n");
    const std::string settings = folder.read("app/trelvy.ini");
    const WwwcRunning wwwc(folder);
    const Program trelvy(L"\"" + (folder.path("app") / "trelvy.exe").wstring() + L"\"",
                         folder.path("work").wstring());
    const HWND box = boxOf(trelvy.pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box), L"Marovin For WWWC");
    EXPECT_EQ(textOf(GetDlgItem(box, 0xFFFF)),
              L"WWWC が起動しています。終了させますか？\r\n"
              L"いいえ を選択すると、このプログラムは終了します。");
    // Yes and No, Yes the default.
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(trelvy.wait(30s), 0);
    EXPECT_TRUE(wwwc.program().running());
    EXPECT_EQ(folder.read("wwwc.ini"), "[Main]\r\nKeep=1\r\n");
    EXPECT_EQ(folder.read("app/trelvy.ini"), settings);
}

} // namespace
