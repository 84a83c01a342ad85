#pragma once
// The console's exit statuses.
namespace rvx::console {

constexpr int kExitSuccess = 0;
constexpr int kExitOperationFailed = 1;  // the module answered a failure code, or no phone to work on
constexpr int kExitUsage = 2;            // unknown command or option, bad value
constexpr int kExitSetUp = 3;            // lab file, package folder, module load
constexpr int kExitInterrupted = 130;    // Ctrl-C

}  // namespace rvx::console
