#include "core/CommandLineRun.h"
#include "core/StringTable.h"
#include "core/support/InstantClock.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The WWWC step that every front end runs at start and before a switch: who is asked what, and
// when WWWC is asked to close.
namespace {

class ScriptedPeers final : public core::PeerWindows {
public:
    std::vector<core::PeerWindow> running;
    bool writes = true;
    bool closes = true;
    int closeRequests = 0;

    std::vector<core::PeerWindow> find(const core::Target&, core::Clock&,
                                       std::chrono::milliseconds) override {
        return running;
    }
    std::vector<core::WindowHandle> writing(const std::vector<core::PeerWindow>& found,
                                            const core::Target&, const core::Path&) override {
        std::vector<core::WindowHandle> windows;
        if (writes) {
            for (const core::PeerWindow& peer : found)
                windows.push_back(peer.window);
        }
        return windows;
    }
    bool close(const std::vector<core::WindowHandle>&, core::Clock&,
               std::chrono::milliseconds) override {
        ++closeRequests;
        return closes;
    }
    std::vector<std::unique_ptr<core::PeerStart>>
    startRecords(const std::vector<core::PeerWindow>& windows) override {
        return std::vector<std::unique_ptr<core::PeerStart>>(windows.size());
    }
    bool restart(const core::PeerStart&) override { return false; }
};

TEST(CommandLineRunTest, WwwcIsAskedAboutOnlyWhenItRunsAndClosedOnlyWithConsent) {
    using Message = std::pair<core::Text, int>;
    const Message question{core::joinLines(core::strings::Str1001, core::strings::Str1002), 52};
    const Message stayed{core::joinLines(core::strings::Str1003, core::strings::Str1004), 48};
    struct Case {
        const char* why;
        bool running;
        bool writes;
        bool silent;
        int answer;
        bool closes;
        core::WwwcStep step;
        std::vector<Message> shown;
        int closeRequests;
        bool fileAskedFor;
    };
    const Case cases[] = {
        {"none running", false, true, false, 6, true, core::WwwcStep::Clear, {}, 0, false},
        {"another file's", true, false, false, 6, true, core::WwwcStep::Clear, {}, 0, true},
        {"yes", true, true, false, 6, true, core::WwwcStep::Clear, {question}, 1, true},
        {"no", true, true, false, 7, true, core::WwwcStep::Refused, {question}, 0, true},
        {"silent", true, true, true, 7, true, core::WwwcStep::Clear, {}, 1, true},
        {"yes, stays",
         true,
         true,
         false,
         6,
         false,
         core::WwwcStep::Stayed,
         {question, stayed},
         1,
         true},
        {"silent, stays", true, true, true, 6, false, core::WwwcStep::Stayed, {stayed}, 1, true},
    };
    for (const Case& c : cases) {
        ScriptedPeers peers;
        if (c.running)
            peers.running = {{0x400012, 77, false}};
        peers.writes = c.writes;
        peers.closes = c.closes;
        InstantClock clock;
        std::vector<Message> shown;
        bool fileAskedFor = false;
        const core::WwwcStep step = core::clearWwwc(
            peers, clock,
            [&fileAskedFor] {
                fileAskedFor = true;
                return core::Path("wwwc.ini");
            },
            c.silent,
            [&](core::TextView text, int style) {
                shown.emplace_back(core::Text(text), style);
                return c.answer;
            });
        EXPECT_EQ(step, c.step) << c.why;
        EXPECT_EQ(shown, c.shown) << c.why;
        EXPECT_EQ(peers.closeRequests, c.closeRequests) << c.why;
        EXPECT_EQ(fileAskedFor, c.fileAskedFor) << c.why;
    }
}

TEST(CommandLineRunTest, AMessageLineIsTheTitleAndTheTextOnOneLine) {
    EXPECT_EQ(core::messageLine(core::joinLines(u"first", u"second")),
              u"Marovin For WWWC: first second");
    EXPECT_EQ(core::messageLine(u"a\nb"), u"Marovin For WWWC: a\nb");
}

} // namespace
