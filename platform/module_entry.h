#pragma once
// The module binary's load and unload notifications, delivered by the
// platform's entry point (DllMain on Windows, constructor/destructor on
// POSIX). Only the module binary links the entry point; the module defines
// these two hooks.
namespace rvx {
void OnModuleLoad();
// processExit: the whole process is ending (not an unload). On Windows the
// other threads are already gone then; on POSIX they still run.
void OnModuleUnload(bool processExit);
}  // namespace rvx
