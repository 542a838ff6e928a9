#pragma once

#include "Program.h"
#include "Ui.h"

#include "core/Text.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// trelvy.exe run as a user runs it: copied into a scratch folder of its own, with trelvy.ini
// beside it, started without a console. The windows it shows are found by their owning process.
class Session : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Says where a scenario is, for the report of a failure.
    void step(std::string what) { m_step = std::move(what); }

    std::wstring exe() const { return dir.path("trelvy.exe").wstring(); }
    void writeSettings(const core::Bytes& bytes) const { dir.write("trelvy.ini", bytes); }
    core::Bytes settings() const { return dir.read("trelvy.ini"); }
    // WWWC's own file, in a folder of its own as WWWC keeps it; its path as trelvy.ini holds it.
    std::string writeWwwc(const core::Bytes& bytes) const;
    core::Bytes wwwc() const { return dir.read("WWWC/wwwc.ini"); }
    std::string wwwcPath() const { return (dir.root() / "WWWC" / "wwwc.ini").string(); }

    // trelvy.ini with the profiles Office and Home and wwwc.ini at its place (kWwwcBefore).
    void setUpProfiles();

    // Starts the copy of trelvy.exe; the program runs until the test ends.
    Program& start(const std::vector<std::wstring>& args = {},
                   const std::vector<std::pair<std::wstring, std::wstring>>& environment = {});
    // The main window of the last program started: its dialog with the profile list.
    HWND waitForMainWindow();
    // The settings window, once it has come up.
    HWND waitForSettings();
    // What a message box said and offered.
    struct Box {
        std::wstring text;
        std::vector<int> buttons;
        int defaultButton = 0;
    };
    // The message box the program shows next: read back, then answered with button. Its text
    // says "(no message box)" when none came.
    Box answerMessageBox(int button);

    TempFolder dir;
    std::unique_ptr<Program> trelvy;

private:
    std::string m_step = "start";
};

// Sections and keys as a reader sees them (the program's own engine is not the judge here): a
// line [name] starts a section, key=value lines fill it.
using Ini = std::map<std::string, std::map<std::string, std::string>>;
Ini readIni(const core::Bytes& bytes);

// The files as a user has them before the first scenario step.
extern const core::Bytes kWwwcBefore;

// The seven keys of a switch to Office and to Home, as they stand in WWWC's section PROXY.
extern const core::Bytes kOfficeProxy;
extern const core::Bytes kHomeProxy;

// UTF-16 text as the tests compare it with the Win32 API's wide strings.
inline std::wstring wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace e2e
