#include "Session.h"

#include "Ids.h"
#include "Wine.h"

#include <filesystem>
#include <iostream>

#ifndef TRELVY_EXE
#error "TRELVY_EXE names the trelvy.exe under test"
#endif

namespace e2e {

const core::Bytes kWwwcBefore = "; WWWC\r\n[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\n"
                                "pServer=\r\n[Other]\r\nx=1\r\n";
const core::Bytes kOfficeProxy = "[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                 "pNoCache=1\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n";
const core::Bytes kHomeProxy = "[PROXY]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\n"
                               "pUsePass=0\r\npUser=\r\npPass=\r\n";

Ini readIni(const core::Bytes& bytes) {
    Ini ini;
    std::string section;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        if (end == core::Bytes::npos)
            end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (const std::size_t eq = line.find('='); eq != std::string::npos && eq > 0)
            ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ini;
}

namespace {

std::string narrow(const std::wstring& text) {
    std::string bytes;
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// Every window of the program and what it says, for the report of a failed scenario.
void describeWindows(DWORD process) {
    for (HWND window : ui::windowsOf(process)) {
        std::cerr << "  window [" << narrow(ui::className(window)) << "] \""
                  << narrow(ui::text(window)) << "\""
                  << (IsWindowEnabled(window) ? "" : " disabled") << "\n";
        HWND child = nullptr;
        while ((child = FindWindowExW(window, child, nullptr, nullptr))) {
            std::cerr << "    " << GetDlgCtrlID(child) << " [" << narrow(ui::className(child))
                      << "] \"" << narrow(ui::text(child)) << "\""
                      << (IsWindowEnabled(child) ? "" : " disabled")
                      << (IsWindowVisible(child) ? "" : " hidden") << "\n";
        }
    }
}

} // namespace

void Session::SetUp() {
    if (!wine::haveDisplay())
        GTEST_SKIP() << "needs an X server for Wine's windows (run under xvfb-run)";
    const std::wstring built = wine::windowsPath(TRELVY_EXE);
    ASSERT_TRUE(CopyFileW(built.c_str(), exe().c_str(), FALSE))
        << "trelvy.exe not copied: " << GetLastError();
}

void Session::TearDown() {
    if (HasFailure() && trelvy) {
        std::cerr << "The scenario stopped at: " << m_step << "\n";
        describeWindows(trelvy->id());
    }
    // Never leave the program waiting in a window for a user who has gone.
    trelvy.reset();
}

std::string Session::writeWwwc(const core::Bytes& bytes) const {
    dir.write("WWWC/wwwc.ini", bytes);
    return wwwcPath();
}

void Session::setUpProfiles() {
    const std::string path = writeWwwc(kWwwcBefore);
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=Office\r\nPROFILE.1=Home\r\n"
                  "WWWC.INI=" +
                  path +
                  "\r\n[PROFILE.0]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                  "pNoCache=1\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n"
                  "[PROFILE.1]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\n"
                  "pUsePass=0\r\npUser=\r\npPass=\r\n");
}

Program& Session::start(const std::vector<std::wstring>& args,
                        const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
    trelvy = std::make_unique<Program>(exe(), args, dir.root().wstring(), environment);
    EXPECT_TRUE(trelvy->started()) << "trelvy.exe did not start: " << trelvy->error();
    return *trelvy;
}

HWND Session::waitForMainWindow() {
    if (!trelvy)
        return nullptr;
    HWND found = nullptr;
    poll([&] {
        for (HWND window : ui::windowsOf(trelvy->id())) {
            if (ui::text(window) == L"Marovin For WWWC" &&
                ui::control(window, frmMain::cmdChange)) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

HWND Session::waitForSettings() {
    return trelvy ? ui::waitForWindow(trelvy->id(), ui::kDialogClass, L"Marovin For WWWC - 設定")
                  : nullptr;
}

Session::Box Session::answerMessageBox(int button) {
    Box seen{L"(no message box)", {}, 0};
    const HWND box = trelvy ? ui::waitForMessageBox(trelvy->id()) : nullptr;
    if (!box)
        return seen;
    seen.text = ui::text(box, ui::kMessageTextId);
    seen.buttons = ui::buttonsOf(box);
    seen.defaultButton = ui::defaultButton(box);
    EXPECT_EQ(ui::text(box), L"Marovin For WWWC") << "every box carries the application title";
    EXPECT_TRUE(ui::answer(box, button)) << "the box did not take the answer " << button;
    return seen;
}

} // namespace e2e
