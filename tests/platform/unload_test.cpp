// Ending a detachable thread from a library's unload notification: on
// Windows under the loader lock, where waiting for the thread handle hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

std::atomic<int> reports{0};
std::atomic<bool> endedInTime{false};

void Report(bool ended) {
    endedInTime = ended;
    ++reports;
}

TEST(DetachableThread, EndsFromALibrarysUnloadNotification) {
    SharedLibrary probe = SharedLibrary::Load(ModuleFolder() + Utf8ToWide(RVX_UNLOAD_PROBE_NAME));
    ASSERT_TRUE(probe.IsLoaded()) << WideToUtf8(SharedLibrary::LastError());
    auto start = reinterpret_cast<bool (*)(void (*)(bool))>(probe.Symbol("StartProbe"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start(&Report));
    SleepMs(50);  // the thread is inside its wait loop

    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(probe.Unload());
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(endedInTime);
    EXPECT_LT(took, std::chrono::seconds(5));
    SleepMs(100);  // a thread still in the unloaded code would have crashed the process by now
}

}  // namespace
}  // namespace rvx::platform
