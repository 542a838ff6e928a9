#pragma once

#include "core/PeerWindows.h"

// A window system on which WWWC never runs: for tests of windows that WWWC plays no part in.
class NoPeerWindows final : public core::PeerWindows {
public:
    std::vector<core::PeerWindow> find(const core::Target&, core::Clock&,
                                       std::chrono::milliseconds) override {
        return {};
    }
    std::vector<core::WindowHandle> writing(const std::vector<core::PeerWindow>&,
                                            const core::Target&, const core::Path&) override {
        return {};
    }
    bool close(const std::vector<core::WindowHandle>&, core::Clock&,
               std::chrono::milliseconds) override {
        return true;
    }
    std::vector<std::unique_ptr<core::PeerStart>>
    startRecords(const std::vector<core::PeerWindow>& windows) override {
        return std::vector<std::unique_ptr<core::PeerStart>>(windows.size());
    }
    bool restart(const core::PeerStart&) override { return false; }
};
