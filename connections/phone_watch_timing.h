#pragma once
// The listener's waits, in module milliseconds, and the size of the scan's
// unused detail buffer.
#include <cstdint>

namespace rvx {

constexpr std::uint32_t kInitialWaitMs = 10000;
constexpr std::uint32_t kPausedCycleMs = 10000;
constexpr std::uint32_t kCycleMs = 1000;
constexpr std::uint32_t kArrivalSettleMs = 2000;
constexpr int kScanDetailSize = 256;

}  // namespace rvx
