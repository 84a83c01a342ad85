#pragma once
// The one polling wait of the tests: for states no recorder signals (a
// registry's content, a lab counter), polled on the platform clock, so a
// sped-up module clock shortens both the poll and the bound.
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace rvx::platform::test {

constexpr std::uint32_t kDefaultPollMs = 100;

// Polls `done` until it holds: true then, false once `moduleMs` of module
// time have passed first (`done` is asked once more at the end).
inline bool WaitUntil(const std::function<bool()>& done, std::int64_t moduleMs, std::uint32_t pollMs = kDefaultPollMs) {
    const std::int64_t deadline = NowMs() + moduleMs;
    while (!done()) {
        if (NowMs() > deadline) return done();
        SleepMs(pollMs);
    }
    return true;
}

}  // namespace rvx::platform::test
