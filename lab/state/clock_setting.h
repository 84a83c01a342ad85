#pragma once
// The speed of the lab's clock as a deployment sets it: the module's own
// test_clock_factor in service_module.cfg, read from the lab libraries'
// folder, so that one setting speeds up the module and the lab together.

namespace rvx::lab {

// The factors the lab accepts, from the control API or the setting.
constexpr double kSlowestClock = 1e-3;
constexpr double kFastestClock = 1e5;

// The setting's factor; 1 when the file, the key or a usable value (1 to
// 1000, as the module takes it) is missing.
double ReadClockSetting();

}  // namespace rvx::lab
