/*
 * Builds a CProgress from each row of values and reads it back through IProgress, expecting every
 * getter to return what the constructor was given. The rows cover an empty text, characters
 * outside ASCII and both ends of the int range.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace rvx {
namespace {

struct ProgressCase {
    // Also the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    int activity;
    const wchar_t* text;
    int value1;
    int value2;
};

// GoogleTest finds this by argument lookup; without it a failure would print the struct as raw
// bytes.
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

class CProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// Through the interface, as the host reads it.
TEST_P(CProgressTest, GettersReturnTheStoredValues) {
    const ProgressCase& c = GetParam();
    CProgress progress(c.activity, c.text, c.value1, c.value2);
    IProgress& seen = progress;
    EXPECT_EQ(seen.GetActivity(), c.activity);
    // Wrapped in std::wstring to compare characters rather than addresses.
    EXPECT_EQ(std::wstring(seen.GetProgressText()), c.text);
    EXPECT_EQ(seen.GetProgressValue1(), c.value1);
    EXPECT_EQ(seen.GetProgressValue2(), c.value2);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CProgressTest,
    ::testing::Values(ProgressCase{"Zeros", 1, L"", 0, 0},
                      ProgressCase{"Backup", 303, L"ACTIVITY_BACKING_UP_USER_DATA_STR", 100, 100},
                      ProgressCase{"NonAscii", 304, L"Wiederherstellen \u00e4\u00f6\u00fc \u20ac", 37, 99},
                      ProgressCase{"Extremes", INT_MIN, L"x", INT_MAX, -1},
                      ProgressCase{"OtherExtremes", INT_MAX, L"Checking Phone State......", INT_MIN, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CProgress, LongTextComesBackWhole) {
    std::wstring text(5000, L'a');
    // A different last character exposes a text cut short.
    text[4999] = L'z';
    CProgress progress(1, text, 1, 2);
    EXPECT_EQ(std::wstring(progress.GetProgressText()), text);
}

}  // namespace
}  // namespace rvx
