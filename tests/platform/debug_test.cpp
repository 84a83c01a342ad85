/*
 * Checks where a debug line goes: to each live capture, to standard error when switched on, and to
 * the log file while one is open. These outputs are independent, so a log file that fails to open
 * does not keep a line from a capture. The standard error switch and the log file are
 * process-wide, so each test has to switch off or close what it used. Writers on several threads
 * must lose no line and mix none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/file_call_faults.h"
#include "tests/support/scratch_folder.h"

namespace rvx::platform {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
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
    // Contains compares whole lines, so a part of one does not match.
    EXPECT_FALSE(capture.Contains(L"firs"));
    EXPECT_EQ(capture.Count(L"first"), 2u);
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    DebugLine(L"after clearing");
    EXPECT_THAT(capture.Lines(), ElementsAre(L"after clearing"));
}

TEST(DebugCapture, EachLiveCaptureSeesTheLinesAndAGoneOneStops) {
    DebugCapture outer;
    // Held in an optional so that it can end before the outer capture and be made again within the
    // same scope.
    std::optional<DebugCapture> inner(std::in_place);
    DebugLine(L"both");
    EXPECT_THAT(inner->Lines(), ElementsAre(L"both"));
    inner.reset();
    DebugLine(L"outer only");
    inner.emplace();
    DebugLine(L"again both");
    EXPECT_THAT(outer.Lines(), ElementsAre(L"both", L"outer only", L"again both"));
    // The second inner capture starts empty; it gets neither the lines of the first nor those
    // written in between.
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
    // Standard error gets UTF-8 with a bare line feed, while the log file ends its lines with a
    // carriage return and line feed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud caf\xC3\xA9\n");
}

// Each test opens the log file of its own and closes it at its end, also
// when an assertion fails.
class DebugLogFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Created()); }
    // Runs before the fixture's members are destroyed, so the log is closed by the time the
    // scratch folder cleans up.
    void TearDown() override { CloseDebugLogFile(); }

    std::wstring LogPath() const { return scratch_ / L"module.log"; }
    ScratchFolder scratch_;
};

TEST_F(DebugLogFileTest, AppendsEachLineAsUtf8EndingWithCarriageReturnLineFeed) {
    // Content from before the open must survive, which shows that the file is appended to and not
    // cut to nothing.
    ASSERT_TRUE(test::WriteBytes(LogPath(), "kept\r\n"));
    DebugLine(L"before the file");
    ASSERT_TRUE(OpenDebugLogFile(LogPath()));
    DebugLine(L"caf\u00e9 \u0416");
    DebugLine(L"a\nb");        // a line feed inside gets its carriage return
    DebugLine(L"c\r\nd\r\n");  // a pair already there stays one
    // An empty line still gets its ending. The three pairs after the d are thus the one inside
    // that text, that line's own ending and this one.
    DebugLine(L"");
    // Each line is in the file as soon as it is written, while the file is open.
    EXPECT_EQ(ReadBytes(LogPath()), "kept\r\ncaf\xC3\xA9 \xD0\x96\r\na\r\nb\r\nc\r\nd\r\n\r\n\r\n");
}

TEST_F(DebugLogFileTest, LinesAfterTheCloseReachNoFileAndAReopenAppends) {
    ASSERT_TRUE(OpenDebugLogFile(LogPath()));
    DebugLine(L"first");
    CloseDebugLogFile();
    DebugLine(L"after the close");
    CloseDebugLogFile();  // twice is harmless
    EXPECT_EQ(ReadBytes(LogPath()), "first\r\n");
    EXPECT_TRUE(RemoveFile(LogPath())) << "closed: Windows deletes no open file";

    ASSERT_TRUE(OpenDebugLogFile(LogPath()));
    DebugLine(L"again");
    // Opening a second file closes the first, so only one takes lines at a time. The first then
    // holds just "again", since its earlier content went with the removal above.
    ASSERT_TRUE(OpenDebugLogFile(scratch_ / L"other.log"));  // the first is closed
    DebugLine(L"elsewhere");
    EXPECT_EQ(ReadBytes(LogPath()), "again\r\n");
    EXPECT_EQ(ReadBytes(scratch_ / L"other.log"), "elsewhere\r\n");
}

TEST_F(DebugLogFileTest, AFileThatCannotBeOpenedTakesNoLines) {
    // The missing parent folder is not created on the way; the open fails instead.
    EXPECT_FALSE(OpenDebugLogFile(scratch_ / L"missing folder" + std::wstring(1, kPathSeparator) + L"module.log"));
    EXPECT_FALSE(OpenDebugLogFile(scratch_.Path()));  // a folder
    DebugCapture capture;
    DebugLine(L"still a line");
    EXPECT_TRUE(capture.Contains(L"still a line"));
}

// The file is opened once: writing a line opens nothing.
TEST_F(DebugLogFileTest, OpensTheFileOnceForEveryLine) {
    // Has to exist before the open to record it. Opening the file anew for each line would put
    // further paths in the list.
    test::FileCallFaults files;
    ASSERT_TRUE(OpenDebugLogFile(LogPath()));
    for (int i = 0; i < 50; ++i) DebugLine(L"line");
    EXPECT_EQ(files.OpenedPaths(), std::vector<std::wstring>{LogPath()});
}

TEST_F(DebugLogFileTest, KeepsEveryLineWholeFromSeveralThreads) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 300;
    ASSERT_TRUE(OpenDebugLogFile(LogPath()));
    // Builds the text for the writers and for the check alike. The thread and line numbers make
    // each line unique, and the long tail makes a cut or mixed line easier to catch.
    auto lineOf = [](int thread, int i) {
        return "thread " + std::to_string(thread) + " line " + std::to_string(i) + " " + std::string(40, 'x');
    };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t, &lineOf] {
            for (int i = 0; i < kLinesEach; ++i) DebugLine(Utf8ToWide(lineOf(t, i)));
        });
    for (auto& writer : writers) writer.join();
    CloseDebugLogFile();

    std::string text = ReadBytes(LogPath());
    std::vector<std::string> lines;
    // Collects the text before each line ending and goes on two characters past it. Anything after
    // the last ending is not collected, so a final line without one shows up as a count below
    // 2400.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
    std::vector<int> next(kThreads, 0);  // each thread's lines in its own order
    for (const std::string& line : lines) {
        int thread = std::atoi(line.c_str() + std::string("thread ").size());
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        // Lines of different threads may come in any order, but those of one thread must run 0, 1,
        // 2 and so on. Together with the total count this rules out lost and repeated lines.
        ASSERT_EQ(line, lineOf(thread, next[thread])) << "a line cut or mixed";
        ++next[thread];
    }
}

}  // namespace
}  // namespace rvx::platform
