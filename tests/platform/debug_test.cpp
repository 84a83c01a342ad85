#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

using testing::ElementsAre;

TEST(DebugCapture, RecordsTheLinesWrittenWhileItLives) {
    DebugLine(L"before");
    DebugCapture capture;
    DebugLine(L"first");
    DebugLine(L"caf\u00e9 \u0416");
    DebugLine(L"first");
    EXPECT_THAT(capture.Lines(), ElementsAre(L"first", L"caf\u00e9 \u0416", L"first"));
    EXPECT_TRUE(capture.Contains(L"first"));
    EXPECT_FALSE(capture.Contains(L"before"));
    EXPECT_FALSE(capture.Contains(L"firs"));
    EXPECT_EQ(capture.Count(L"first"), 2u);
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    DebugLine(L"after clearing");
    EXPECT_THAT(capture.Lines(), ElementsAre(L"after clearing"));
}

TEST(DebugCapture, EachLiveCaptureSeesTheLinesAndAGoneOneStops) {
    DebugCapture outer;
    std::optional<DebugCapture> inner(std::in_place);
    DebugLine(L"both");
    EXPECT_THAT(inner->Lines(), ElementsAre(L"both"));
    inner.reset();
    DebugLine(L"outer only");
    inner.emplace();
    DebugLine(L"again both");
    EXPECT_THAT(outer.Lines(), ElementsAre(L"both", L"outer only", L"again both"));
    EXPECT_THAT(inner->Lines(), ElementsAre(L"again both"));
}

TEST(DebugCapture, KeepsEveryLineFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    DebugCapture capture;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < kLinesEach; ++i) DebugLine(L"from a thread");
        });
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(capture.Count(L"from a thread"), static_cast<std::size_t>(kThreads * kLinesEach));
}

TEST(DebugLine, ReachesStandardErrorOnlyWhenEnabled) {
    testing::internal::CaptureStderr();
    DebugLine(L"quiet");
    SetDebugToStderr(true);
    DebugLine(L"loud caf\u00e9");
    SetDebugToStderr(false);
    DebugLine(L"quiet again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud caf\xC3\xA9\n");
}

}  // namespace
}  // namespace rvx::platform
