// A reporter whose delivery record cannot be made ignores its reports. The
// global allocator is replaced so the test can refuse exactly that one
// allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "progress/progress_reporter.h"
#include "tests/progress/progress_host.h"

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the replaced operator new with free() and warns, though both sides
// here are malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> refuseNext{false};
std::atomic<int> refused{0};
}  // namespace

void* operator new(std::size_t size) {
    if (refuseNext.exchange(false)) {
        refused++;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace rvx {
namespace {

TEST(ProgressReporterWithoutRecord, ReportsAreIgnored) {
    platform::SetClockFactor(20);
    test::ProgressHost host;
    std::int64_t start = platform::NowMs();
    {
        refuseNext = true;
        ProgressReporter reporter(&host, L"caller");
        refuseNext = false;
        ASSERT_EQ(refused.load(), 1);
        reporter.Report(1, L"lost", 1, 1);
    }
    EXPECT_LT(platform::NowMs() - start, static_cast<std::int64_t>(kProgressDeliveryDelayMs));
    EXPECT_EQ(host.Reports().Count(), 0u);
}

TEST(ProgressReporterWithoutRecord, AnotherReporterStillDelivers) {
    platform::SetClockFactor(20);
    test::ProgressHost host;
    {
        ProgressReporter reporter(&host, L"caller");
        reporter.Report(1, L"kept", 1, 1);
    }
    EXPECT_EQ(host.Reports().Count(), 1u);
}

}  // namespace
}  // namespace rvx
