// Process ids and whether a process still runs.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/handle.h"

namespace rvx::platform {

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessIsRunning(std::uint32_t id) {
    if (id == 0) return false;
    win32::KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    // A process that ended stays openable while a handle to it lives.
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace rvx::platform
