// What the process has used: CPU time of all its threads, resident memory
// (the working set).
#include <windows.h>
#include <psapi.h>

#include "platform/platform.h"

namespace rvx::platform {
namespace {
constexpr std::int64_t kHundredNsPerMicrosecond = 10;

std::int64_t HundredNs(const FILETIME& t) {
    return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
}  // namespace

std::int64_t ProcessCpuMicroseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    return (HundredNs(kernel) + HundredNs(user)) / kHundredNsPerMicrosecond;
}

std::size_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

}  // namespace rvx::platform
