#pragma once

#include <chrono>

#include <windows.h>

namespace e2e {

using Millis = std::chrono::milliseconds;

// How long a window, a box or a process end is waited for before a step counts as failed. A
// fresh Wine server starts its own services first: several seconds on a busy machine.
inline constexpr Millis kBound{20000};

// Asks until the answer is yes or the bound has passed; a few milliseconds between questions,
// so that the program under test gets the processor. Returns the last answer.
template <typename Condition> bool poll(Condition condition, Millis bound = kBound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return condition();
        Sleep(15);
    }
}

} // namespace e2e
