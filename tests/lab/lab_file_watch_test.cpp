// How often the lab looks at its lab file: at most every look interval of
// real time, and at once after the file is chosen. A clock of the test's own
// stands for real time.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "lab/state/lab_file_watch.h"
#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace {

using rvx::lab::LabFileWatch;

// Runs LabFileWatch against a scratch file and a clock the test sets by hand, so an interval
// passes without waiting. A test writes the file, chooses it with Use and then asks Changed, which
// answers the whole text when a look finds something new and nullopt otherwise. The watch reads
// nowMs_ through its callback, so adding to nowMs_ is all it takes to move time.
class LabFileWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Created()); }
    void Write(const std::string& text) { ASSERT_TRUE(rvx::platform::WriteWholeFile(path_, text.data(), text.size())); }

    rvx::platform::test::ScratchFolder scratch_;
    const std::wstring path_ = scratch_ / L"lab.cfg";
    std::int64_t nowMs_ = 1000;
    // Declared after nowMs_, so the clock has its start value before the watch can ask for it.
    LabFileWatch watch_{[this] { return nowMs_; }};
};

TEST_F(LabFileWatchTest, AnEditShowsAtTheFirstLookAfterTheInterval) {
    Write("[phone 1]\nmodel = a\n");
    watch_.Use(path_);
    EXPECT_EQ(watch_.Changed(), std::optional<std::string>("[phone 1]\nmodel = a\n")) << "chosen: looked at at once";

    Write("[phone 1]\nmodel = a longer one\n");
    // The first look was at 1000, so the next is due at 1000 + kLookIntervalMs; this stops 1 ms
    // short.
    nowMs_ += LabFileWatch::kLookIntervalMs - 1;
    EXPECT_EQ(watch_.Changed(), std::nullopt) << "within the interval: no look";
    nowMs_ += 1;
    EXPECT_EQ(watch_.Changed(), std::optional<std::string>("[phone 1]\nmodel = a longer one\n"));
    EXPECT_EQ(watch_.Changed(), std::nullopt);
}

TEST_F(LabFileWatchTest, ChoosingTheFileAgainLooksAtOnce) {
    Write("first\n");
    watch_.Use(path_);
    ASSERT_TRUE(watch_.Changed());
    Write("second, longer\n");
    // nowMs_ has not moved since the first look, so only this call can bring on the second.
    watch_.Use(path_);
    EXPECT_EQ(watch_.Changed(), std::optional<std::string>("second, longer\n"));
}

TEST_F(LabFileWatchTest, AFileThatAppearsLaterIsSeenAtTheNextLook) {
    watch_.Use(path_);
    EXPECT_EQ(watch_.Changed(), std::nullopt) << "missing";
    Write("now here\n");
    // The look that found no file started an interval too.
    EXPECT_EQ(watch_.Changed(), std::nullopt) << "the interval has not passed";
    nowMs_ += LabFileWatch::kLookIntervalMs;
    EXPECT_EQ(watch_.Changed(), std::optional<std::string>("now here\n"));
}

}  // namespace
