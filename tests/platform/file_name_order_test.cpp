// The one order folder listings are read in, on every system: as Windows'
// own file systems list a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

// A character beyond the BMP, from its code point, as this system's wide text holds it.
std::wstring Supplementary(char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        c -= 0x10000;
        return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
    }
    return std::wstring(1, static_cast<wchar_t>(c));
}

TEST(FileNameOrder, UpperCasedUtf16CodeUnitsOrdinally) {
    const std::wstring emoji = Supplementary(0x1F600);  // D83D DE00 in UTF-16
    const struct {
        std::wstring before, after;
    } cases[] = {
        {L"QH103_10.1.1.vpl", L"QH103_10.1.10.vpl"},
        {L"QH103_10.1.10.vpl", L"QH103_10.1.2.vpl"},  // code units, not numbers
        {L"a", L"ab"},                                // a prefix first
        {L"", L"a"},
        {L"ab", L"a_"},        // "AB" before "A_": B is 42, _ is 5F (unfolded, 62 would follow 5F)
        {L"A.vpl", L"b.vpl"},  // case does not order ...
        {L"a.vpl", L"B.vpl"},
        {L"X.vpl", L"x.vpl"},  // ... unless it is all that differs
        {L"QH103_A_x.vpl", L"qh103_a_X.vpl"},
        {L"\u00e9ta", L"\u00c9tb"},  // e acute folds to its capital C9
        {L"\u00c9", L"\u00e9"},
        {L"Z", L"\u00e9"},       // C9 after 5A
        {L"\u00e0", L"\u00df"},  // a grave folds to C0; sharp s (DF) has no capital
        {L"\u0430", L"\u0411"},  // Cyrillic small a before capital BE
        {L"\u045f", L"\u0410"},  // small dzhe folds to 40F, before A (410)
        {L"\u03c9", L"\u0410"},  // Greek small omega (3A9) before Cyrillic A
        {L"\u00ff", L"\u0179"},  // y diaeresis folds to 178
        {L"\u0101", L"\u0102"},  // Latin Extended-A pairs
        {emoji, L"\uff21"},      // UTF-16: D83D before FF21, though U+1F600 is above U+FF21
        {emoji, L"\ue000"},
        {L"a" + emoji, L"a\uffff"},
    };
    for (const auto& c : cases) {
        const std::string shown = WideToUtf8(c.before) + " before " + WideToUtf8(c.after);
        EXPECT_LT(CompareFileNames(c.before, c.after), 0) << shown;
        EXPECT_GT(CompareFileNames(c.after, c.before), 0) << shown;
        EXPECT_EQ(CompareFileNames(c.before, c.before), 0) << shown;
        EXPECT_LT(FileNameOrderKey(c.before), FileNameOrderKey(c.after)) << shown;
    }
}

// Sorting by it gives one listing, however the system handed the names over.
TEST(FileNameOrder, SortsAListingIntoOneOrder) {
    std::vector<std::wstring> names = {L"b", L"A_", L"\u00e9", L"a", L"AB", L"B", L"e", L"\u00c9"};
    std::vector<std::wstring> reversed(names.rbegin(), names.rend());
    for (std::vector<std::wstring>* listing : {&names, &reversed})
        std::sort(listing->begin(), listing->end(),
                  [](const std::wstring& a, const std::wstring& b) { return CompareFileNames(a, b) < 0; });
    EXPECT_EQ(names, reversed);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"AB", L"A_", L"B", L"b", L"e", L"\u00c9", L"\u00e9"}));
}

}  // namespace
}  // namespace rvx::platform
