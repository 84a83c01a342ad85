#pragma once
// Module time inside the platform layer: what a wait of module milliseconds
// lasts in real time at the current clock factor.
#include <chrono>
#include <cstdint>

namespace rvx::platform {

std::chrono::steady_clock::duration RealDurationOf(std::uint32_t moduleMs);

}  // namespace rvx::platform
