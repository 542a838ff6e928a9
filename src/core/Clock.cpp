/*
 * Reads the system's steady clock and sleeps the calling thread for real.
 */
#include "core/Clock.h"

#include <thread>

namespace core {

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

void SteadyClock::sleepFor(std::chrono::milliseconds duration) {
    // A zero or negative duration returns at once, without sleeping.
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

} // namespace core
