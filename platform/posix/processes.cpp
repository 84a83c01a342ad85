// Process ids and whether a process still runs.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/platform.h"

namespace rvx::platform {

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

bool ProcessIsRunning(std::uint32_t id) {
    // kill() of 0 or a negative id would name process groups.
    if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX)) return false;
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace rvx::platform
