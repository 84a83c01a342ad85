/*
 * Turns a span of lab milliseconds into a real steady-clock deadline for the Guard's timed waits;
 * at factor 4, 1000 lab milliseconds end after 250 real ones.
 */
#include "lab/state/lab_lock.h"

#include "platform/platform.h"

namespace rvx::lab {

std::chrono::steady_clock::time_point LabLock::RealDeadline(int labMs) {
    double realMs = labMs / platform::ClockFactor();
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double, std::milli>(realMs));
}

}  // namespace rvx::lab
