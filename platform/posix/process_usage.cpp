// What the process has used: CPU time of all its threads, resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace rvx::platform {

// User plus system time, or -1 on failure: 1 s 500000 µs and 0 s 250000 µs give 1750000.
std::int64_t ProcessCpuMicroseconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    auto micros = [](const timeval& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// statm counts in pages, and its second number is the resident part: 1000 pages of 4096 bytes give
// 4096000. Failure gives 0.
std::size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace rvx::platform
