// The self-test list: names, counts per model and progress values.
#include <gtest/gtest.h>

#include "product/rules/self_test.h"

namespace rvx {
namespace {

TEST(SelfTestRules, KeysAndShortNames) {
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"SELF_TEST_START", L"start"},
        {L"SELF_TEST_LCD", L"lcd"},
        {L"SELF_TEST_LCD_BACKLIGHT", L"lcd_backlight"},
        {L"SELF_TEST_KEYPAD_BACKLIGHT", L"keypad_backlight"},
        {L"SELF_TEST_CAMERA", L"camera"},
        {L"SELF_TEST_SDCARD", L"sdcard"},
        {L"SELF_TEST_EMMC", L"emmc"},
    };
    // The table above lists the expected key and short name by index, so its order is the order in
    // which the tests are numbered.
    for (int i = 0; i < kSelfTestCount; ++i) {
        EXPECT_STREQ(SelfTestKey(i), expected[i].first);
        EXPECT_EQ(SelfTestShortName(i), expected[i].second);
    }
    // Index 7 is one past the last entry. Both ends must give an empty string, since EXPECT_STREQ
    // tells a null pointer from "".
    EXPECT_STREQ(SelfTestKey(7), L"");
    EXPECT_STREQ(SelfTestKey(-1), L"");
}

TEST(SelfTestRules, TwoModelsRunSixTestsEveryOtherSeven) {
    EXPECT_EQ(SelfTestCountFor(L"QH-101"), 6);
    EXPECT_EQ(SelfTestCountFor(L"QH-102"), 6);
    // The near misses show an exact comparison: "QH-1010" only begins like a listed model and
    // "qh-101" differs in case.
    for (const wchar_t* other : {L"QH-103", L"QH-104", L"", L"QH-1010", L"qh-101"})
        EXPECT_EQ(SelfTestCountFor(other), 7);
}

TEST(SelfTestRules, PercentagesAreTruncated) {
    // Matches i * 100 / (count - 1) in whole numbers: entry 4 of seven is 400 / 6 = 66.
    const int seven[] = {0, 16, 33, 50, 66, 83, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SelfTestPercent(i, 7), seven[i]);
    const int six[] = {0, 20, 40, 60, 80, 100};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SelfTestPercent(i, 6), six[i]);
}

}  // namespace
}  // namespace rvx
