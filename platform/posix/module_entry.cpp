#include "platform/module_entry.h"

namespace {
// The process's exit handlers run this binary's static destructors before
// its unload notification; dlclose runs them after it. So this object's end
// tells a process exit from an unload. A plain flag: still readable after
// every destructor.
bool processExiting = false;
struct ExitWatch {
    ~ExitWatch() { processExiting = true; }
} exitWatch;

__attribute__((constructor)) void ModuleLoaded() { rvx::OnModuleLoad(); }
// At exit what the listener uses is never destroyed (see NoDestructor), and
// the listener thread still runs.
__attribute__((destructor)) void ModuleUnloading() { rvx::OnModuleUnload(processExiting); }
}  // namespace
