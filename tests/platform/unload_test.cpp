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

// Loads the probe, starts its thread, waits `runMs` and unloads it.
void StartAndUnload(std::uint32_t runMs) {
    reports = 0;
    endedInTime = false;
    SharedLibrary probe = SharedLibrary::Load(ModuleFolder() + Utf8ToWide(RVX_UNLOAD_PROBE_NAME));
    ASSERT_TRUE(probe.IsLoaded()) << WideToUtf8(SharedLibrary::LastError());
    auto start = reinterpret_cast<bool (*)(void (*)(bool))>(probe.Symbol("StartProbe"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start(&Report));
    if (runMs) SleepMs(runMs);

    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(probe.Unload());
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(endedInTime);
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(DetachableThread, EndsFromALibrarysUnloadNotification) {
    StartAndUnload(50);  // the thread is inside its wait loop
    SleepMs(100);        // a thread still in the unloaded code would have crashed the process by now
}

TEST(DetachableThread, EndsFromAnUnloadRightAfterStart) {
    // The unload notification holds the loader lock, which a thread that has
    // not begun yet would need before it could ever reach its end.
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        StartAndUnload(0);
    }
    SleepMs(100);
}

// A library that keeps itself loaded is found as it was after an unload and
// a new load.
TEST(KeepThisBinaryLoaded, AnUnloadLeavesTheLibraryAsItWas) {
    auto load = [] { return SharedLibrary::Load(ModuleFolder() + Utf8ToWide(RVX_UNLOAD_PROBE_NAME)); };
    auto mark = [](const SharedLibrary& probe) { return reinterpret_cast<int (*)()>(probe.Symbol("MarkProbe")); };
    SharedLibrary probe = load();
    ASSERT_TRUE(probe.IsLoaded()) << WideToUtf8(SharedLibrary::LastError());
    ASSERT_NE(mark(probe), nullptr);
    EXPECT_EQ(mark(probe)(), 1);
    EXPECT_TRUE(reinterpret_cast<bool (*)()>(probe.Symbol("KeepProbeLoaded"))());
    EXPECT_TRUE(probe.Unload());

    SharedLibrary again = load();
    ASSERT_TRUE(again.IsLoaded());
    EXPECT_EQ(mark(again)(), 2);
}

}  // namespace
}  // namespace rvx::platform
