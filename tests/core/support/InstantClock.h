#pragma once

#include "core/Clock.h"

// A clock on which waiting takes no time: a sleep moves it on at once, so a test meets a
// production bound (a lock wait of seconds) without waiting it out.
class InstantClock final : public core::Clock {
public:
    TimePoint now() const override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override {
        if (duration.count() > 0)
            m_now += duration;
    }

private:
    TimePoint m_now{};
};
