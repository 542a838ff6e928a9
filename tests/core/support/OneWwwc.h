#pragma once

#include "core/PeerWindows.h"

#include <memory>
#include <vector>

// One running WWWC that writes the file, closes when asked, and can be started again (unless
// told otherwise): for the tests of a switch that starts WWWC again.
class OneWwwc final : public core::PeerWindows {
public:
    bool running = true;
    bool startsAgain = true;
    int closeRequests = 0;
    int restarts = 0;

    std::vector<core::PeerWindow> find(const core::Target&, core::Clock&,
                                       std::chrono::milliseconds) override {
        if (!running)
            return {};
        return {core::PeerWindow{7, 70, true}};
    }
    std::vector<core::WindowHandle> writing(const std::vector<core::PeerWindow>& found,
                                            const core::Target&, const core::Path&) override {
        std::vector<core::WindowHandle> windows;
        for (const core::PeerWindow& peer : found)
            windows.push_back(peer.window);
        return windows;
    }
    bool close(const std::vector<core::WindowHandle>&, core::Clock&,
               std::chrono::milliseconds) override {
        ++closeRequests;
        running = false;
        return true;
    }
    std::vector<std::unique_ptr<core::PeerStart>>
    startRecords(const std::vector<core::PeerWindow>& windows) override {
        std::vector<std::unique_ptr<core::PeerStart>> records;
        for (std::size_t i = 0; i < windows.size(); ++i)
            records.push_back(std::make_unique<core::PeerStart>());
        return records;
    }
    bool restart(const core::PeerStart&) override {
        ++restarts;
        running = startsAgain;
        return startsAgain;
    }
};
