#pragma once

#include "core/Clock.h"

#include <chrono>
#include <functional>
#include <thread>

// A clock whose time moves only when a wait asks it to, so that a bound of seconds runs out at
// once. While realWhile says so it sleeps for real as well: the other side then has time to
// answer, as it would under the real clock.
class TestClock final : public core::Clock {
public:
    TestClock() = default;
    explicit TestClock(std::function<bool()> realWhile) : m_realWhile(std::move(realWhile)) {}

    TimePoint now() const override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override {
        if (m_realWhile && m_realWhile())
            std::this_thread::sleep_for(duration);
        m_now += duration;
    }
    std::chrono::milliseconds elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - TimePoint());
    }

private:
    TimePoint m_now{};
    std::function<bool()> m_realWhile;
};
