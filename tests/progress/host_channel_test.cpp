/*
 * Checks that a request to the user passes through the channel unchanged in both directions:
 * arguments reach the host as the same values and pointers, and the host's result and answers come
 * back. Each test sets up a recording host, builds a channel on it and makes one request, then
 * compares what was recorded with what was passed. The last tests cover a missing host and one
 * that throws, where the channel gives its own failure result.
 */
#include "progress/host_channel.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <thread>

#include "tests/progress/progress_host.h"

namespace rvx {
namespace {

using hostobj::HostString;
using hostobj::HostStringList;
using test::ProgressHost;
using testhost::UserAnswer;

// A named array, so that its address can be compared as well as its text.
const wchar_t kCaller[] = L"caller-3";

struct AskCase {
    const char* name;
    int hostResult;
    int answer;
    const wchar_t* answerText;
};

// The test library finds this overload by argument type and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const AskCase& c, std::ostream* out) { *out << c.name; }

class HostChannelResultTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(HostChannelResultTest, ReturnsTheHostsResultAndItsAnswers) {
    const AskCase& c = GetParam();
    ProgressHost host;
    host.SetDefaultAnswer(UserAnswer{c.hostResult, c.answer, std::wstring(c.answerText)});
    HostStringList options({L"Passed", L"Failed"});
    // No case answers 12345, so a match below proves that the host's answer was written.
    int answer = 12345;
    HostString answerText;

    HostChannel channel(&host, kCaller);
    int result = channel.Request(4, 9, L"Title", L"Message", &options, 3, &answer, &answerText);

    EXPECT_EQ(result, c.hostResult);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(answerText.Text(), c.answerText);
}

// The results include negative numbers and both int limits, so the channel may not read a meaning
// into them or narrow them. The last argument names the tests, which is why the case names are
// unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Results, HostChannelResultTest,
                         ::testing::Values(AskCase{"Zero", 0, 0, L""}, AskCase{"Positive", 1, 2, L"yes"},
                                           AskCase{"Negative", -7, -1, L"n\u00e4in"},
                                           AskCase{"Largest", INT_MAX, INT_MIN, L"long answer text"},
                                           AskCase{"Smallest", INT_MIN, INT_MAX, L"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostChannel, PassesEveryArgumentOnTheCallingThread) {
    ProgressHost host;
    HostStringList options;
    int answer = 0;
    HostString answerText;

    HostChannel channel(&host, kCaller);
    channel.Request(2, -5, L"Hardware test", L"Does the display show red?", &options, 6, &answer, &answerText);

    auto requests = host.Requests().Items();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    // Compares addresses, while the line after it compares the text.
    EXPECT_EQ(r.callerIdAddress, kCaller);
    EXPECT_EQ(r.callerId, kCaller);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.value, -5);
    EXPECT_EQ(r.title, L"Hardware test");
    EXPECT_EQ(r.message, L"Does the display show red?");
    EXPECT_EQ(r.optionsAddress, &options);
    EXPECT_EQ(r.buttons, 6);
    EXPECT_EQ(r.answerAddress, &answer);
    EXPECT_EQ(r.answerTextAddress, &answerText);
    // The request runs directly inside the call, not on a delivery thread, so the answer is ready
    // when Request returns.
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(host.Reports().Count(), 0u);
}

TEST(HostChannel, NullPointersReachTheHostAsGiven) {
    ProgressHost host;
    // The host has an answer and a text to give but gets no place to put them. Its result of 5
    // must still come back.
    host.SetDefaultAnswer(UserAnswer{5, 1, std::wstring(L"unwritten")});
    HostChannel channel(&host, nullptr);
    EXPECT_EQ(channel.Request(0, 0, L"", L"", nullptr, 0, nullptr, nullptr), 5);
    auto requests = host.Requests().Items();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].callerIdAddress, nullptr);
    EXPECT_EQ(requests[0].optionsAddress, nullptr);
    EXPECT_FALSE(requests[0].hasAnswer);
    EXPECT_FALSE(requests[0].hasAnswerText);
}

TEST(HostChannel, NullHostFailsWithoutTouchingTheAnswers) {
    int answer = 77;
    HostString answerText(L"untouched");
    HostChannel channel(nullptr, kCaller);
    EXPECT_EQ(channel.Request(1, 1, L"t", L"m", nullptr, 1, &answer, &answerText), kHostRequestFailed);
    // 77 and "untouched" are set beforehand, so a channel that cleared the outputs on failure
    // would be noticed.
    EXPECT_EQ(answer, 77);
    EXPECT_EQ(answerText.Text(), L"untouched");
}

TEST(HostChannel, HostThatThrowsGivesTheFailureResult) {
    ProgressHost host;
    host.requestThrows = true;
    // The host is also set up to return 3, yet the failure result is expected: the exception
    // decides, and it must not leave Request.
    host.SetDefaultAnswer(UserAnswer{3, {}, {}});
    int answer = 0;
    HostChannel channel(&host, kCaller);
    EXPECT_EQ(channel.Request(1, 1, L"t", L"m", nullptr, 1, &answer, nullptr), kHostRequestFailed);
}

}  // namespace
}  // namespace rvx
