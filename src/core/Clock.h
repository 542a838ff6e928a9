#pragma once

#include <chrono>

namespace core {

// What every bounded wait reads (WWWC's close, a lock held by another writer), so that tests
// can run a production bound of seconds without waiting it out.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Lets time pass: the real clock sleeps, a test clock moves on at once.
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

// The steady clock of the system and a real sleep.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
};

} // namespace core
