/*
 * Passes the DLL's process attach and detach on to OnModuleLoad and OnModuleUnload, both under the
 * loader lock; thread notices are turned off because nothing here handles them.
 */
#include <windows.h>

#include "platform/module_entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(instance);
            rvx::OnModuleLoad();
            break;
        case DLL_PROCESS_DETACH:
            // A non-null reserved argument means the process is exiting.
            rvx::OnModuleUnload(reserved != nullptr);
            break;
        default: break;
    }
    return TRUE;
}
