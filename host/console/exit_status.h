#pragma once
// The console's exit statuses.
namespace rvx::console {

constexpr int kExitSuccess = 0;
constexpr int kExitOperationFailed = 1;  // the module answered a failure code, or no phone to work on
constexpr int kExitUsage = 2;            // unknown command or option, bad value
constexpr int kExitSetUp = 3;            // lab file, package folder, module load
constexpr int kExitInterrupted = 130;    // Ctrl-C

struct ExitStatusMeaning {
    int status;
    const char* meaning;
};

// What the help says of each status.
constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {kExitSuccess, "the command's main call answered 0 (watch: ended by Ctrl-C)"},
    {kExitOperationFailed,
     "it answered another code, no phone is connected, an update finds nothing to flash, or a test the demo ran "
     "failed"},
    {kExitUsage, "usage: an unknown command or option, a bad or missing value"},
    {kExitSetUp,
     "set-up: a lab file, package folder or module that cannot be used, a deployment that cannot be written"},
    {kExitInterrupted, "Ctrl-C"},
};

}  // namespace rvx::console
