#pragma once
// The phone's built-in self tests: which run for a model, their names and
// the progress value after each, and the result document listing them.
#include <string>
#include <vector>

namespace rvx {

constexpr int kSelfTestCount = 7;
// Models whose type designator is one of these run the first six only.
constexpr int kShortSelfTestCount = 6;

// The test's key, as the result file names it ("SELF_TEST_LCD").
const wchar_t* SelfTestKey(int index);
// The key without its common prefix, in lower case ("lcd").
std::wstring SelfTestShortName(int index);
// How many tests a phone of that type designator runs.
int SelfTestCountFor(const std::wstring& typeDesignator);
// index * 100 / (count - 1), truncated.
int SelfTestPercent(int index, int count);

// One test of a run: its index and "passed !", "failed !", or empty when
// the run stopped before it.
struct SelfTestEntry {
    int index = 0;
    std::wstring result;
};

// The bytes of "SelfTestResult.xml" for the tests that were run, written
// through the XML layer, saved, read back and deleted under the module-wide
// result file lock. False, with no file left behind, when the document could
// not be made or saved.
bool WriteSelfTestResult(const std::vector<SelfTestEntry>& run, std::vector<char>& bytes);

constexpr wchar_t kSelfTestResultFile[] = L"SelfTestResult.xml";

}  // namespace rvx
