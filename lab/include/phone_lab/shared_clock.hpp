#pragma once
// One call that speeds up the module's clock (the platform clock of the
// program, which links the module's core) and the lab's together. Built
// binaries take both from test_clock_factor in service_module.cfg instead.
#include "phone_lab/lab.hpp"
#include "platform/platform.h"

namespace phone_lab {

inline void SetSharedClockFactor(double factor) {
    SetClockFactor(factor);
    rvx::platform::SetClockFactor(factor);
}

}  // namespace phone_lab
