#include "platform/module_entry.h"

namespace {
__attribute__((constructor)) void ModuleLoaded() { rvx::OnModuleLoad(); }
// Runs at dlclose and at process exit alike; the process is still whole then.
__attribute__((destructor)) void ModuleUnloading() { rvx::OnModuleUnload(false); }
}  // namespace
