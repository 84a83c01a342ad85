#include "platform/module_entry.h"

namespace {
__attribute__((constructor)) void ModuleLoaded() { rvx::OnModuleLoad(); }
// Runs at dlclose and at process exit alike. At exit the binary's static
// destructors have already run, so what the listener uses is never destroyed
// (see NoDestructor).
__attribute__((destructor)) void ModuleUnloading() { rvx::OnModuleUnload(false); }
}  // namespace
