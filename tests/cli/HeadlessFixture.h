#pragma once

#include "cli/HeadlessRun.h"
#include "core/IniStore.h"
#include "core/IniView.h"
#include "core/PeerWindows.h"
#include "core/StringTable.h"
#include "core/support/InstantClock.h"
#include "core/support/TempFolder.h"
#include "platform/posix/IconvCodePages.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/posix/WineFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Running WWWCs as the switch sees them, standing in for the window system: find reports them,
// every one writes the file, and close either lets them go (each saving its settings on the
// way out, as WWWC does) or keeps them.
class FakePeerWindows final : public core::PeerWindows {
public:
    std::vector<core::PeerWindow> running;
    bool closes = true;
    // What WWWC does when it exits: save its own settings.
    std::function<void()> onExit;
    // What the switch asked.
    std::vector<core::Path> askedAbout;
    int closeRequests = 0;
    // Starting again: the windows whose programs can be told (a record each), whether a start
    // works, and the windows whose programs were started again, in order.
    bool told = true;
    bool starts = true;
    std::vector<core::WindowHandle> restarted;

    std::vector<core::PeerWindow> find(const core::Target&, core::Clock&,
                                       std::chrono::milliseconds) override {
        return running;
    }
    std::vector<core::WindowHandle> writing(const std::vector<core::PeerWindow>& found,
                                            const core::Target&, const core::Path& file) override {
        askedAbout.push_back(file);
        std::vector<core::WindowHandle> windows;
        for (const core::PeerWindow& peer : found)
            windows.push_back(peer.window);
        return windows;
    }
    bool close(const std::vector<core::WindowHandle>&, core::Clock& clock,
               std::chrono::milliseconds bound) override {
        ++closeRequests;
        if (!closes) {
            // A WWWC that stays is waited for until the bound, on the test's instant clock.
            clock.sleepFor(bound);
            return false;
        }
        if (onExit)
            onExit();
        running.clear();
        return true;
    }
    struct Start final : core::PeerStart {
        explicit Start(core::WindowHandle w) : window(w) {}
        core::WindowHandle window;
    };
    std::vector<std::unique_ptr<core::PeerStart>>
    startRecords(const std::vector<core::PeerWindow>& windows) override {
        std::vector<std::unique_ptr<core::PeerStart>> records;
        for (const core::PeerWindow& peer : windows)
            records.push_back(told ? std::make_unique<Start>(peer.window) : nullptr);
        return records;
    }
    bool restart(const core::PeerStart& start) override {
        if (!starts)
            return false;
        restarted.push_back(static_cast<const Start&>(start).window);
        return true;
    }
};

// trelvy.ini in a scratch folder, read and written through the system's files, with standard
// error and standard output caught: everything a headless run is handed.
class HeadlessFixture : public ::testing::Test {
protected:
    core::Path settingsPath() const { return dir.path("trelvy.ini"); }
    void laySettings(const core::Bytes& bytes) {
        dir.write("trelvy.ini", bytes);
        // A rewrite within one tick of the file's clock could look unchanged to the cache.
        store.clearCache();
    }

    core::IniView settings() { return core::IniView(store, settingsPath(), ownCodePage); }

    cli::HeadlessContext context() {
        return cli::HeadlessContext{
            store,
            settingsPath(),
            ownCodePage,
            wwwcCodePage,
            textCase,
            peers,
            clock,
            findWwwcIni(),
            [this](core::TextView line) { errors.emplace_back(line); },
            [this](core::BytesView bytes) {
                out.append(bytes);
                return true;
            },
        };
    }

    // The stored path as the program finds it: in UTF-8, whatever the case of the file's name.
    std::function<std::optional<core::Path>(core::TextView)> findWwwcIni() const {
        return [](core::TextView stored) -> std::optional<core::Path> {
            const auto bytes = platform::posix::codePage("UTF-8").encode(stored);
            if (!bytes)
                return std::nullopt;
            core::Path found = platform::posix::findFileIgnoringCase(core::Path(*bytes));
            if (found.empty())
                return std::nullopt;
            return found;
        };
    }

    static core::Text joined(core::TextView first, core::TextView second) {
        core::Text text(first);
        text.append(core::strings::CrLf);
        text.append(second);
        return text;
    }
    static core::Text text(const std::string& utf8) {
        return platform::posix::codePage("UTF-8").decode(utf8);
    }
    // For failure messages.
    static std::string utf8(core::TextView text) {
        return platform::posix::codePage("UTF-8").encodeForDisplay(text);
    }
    static std::string utf8(const std::vector<core::Text>& lines) {
        std::string joinedLines;
        for (const core::Text& line : lines)
            joinedLines += utf8(line) + "\n";
        return joinedLines;
    }

    TempFolder dir;
    platform::posix::PosixFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    core::CodePage ownCodePage = platform::posix::codePage("UTF-8");
    core::CodePage wwwcCodePage = platform::posix::codePage("UTF-8");
    platform::posix::PosixTextCase textCase;
    FakePeerWindows peers;

    std::vector<core::Text> errors;
    core::Bytes out;
};
