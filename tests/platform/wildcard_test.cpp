// The matching the POSIX listing uses, meant to agree with the Windows one.
#include <gtest/gtest.h>

#include "platform/common/wildcard.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

// A pattern must cover the whole name, so "*.vpl" refuses "models.vpl.bak". A final ".*" may stand
// for nothing, dot included: "name.*" takes "name" but not "names", and "*.*" takes "README".
// Letter case is ignored outside ASCII too, even where the two forms lie far apart, as U+0178 and
// U+00FF do.
TEST(WildcardMatch, MatchesAsTheWindowsListingDoes) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*", L"anything.at.all", true},
        {L"*", L"", true},
        {L"*.vpl", L"models.vpl", true},
        {L"*.vpl", L"models.vpl.bak", false},
        {L"*.vpl", L"MODELS.VPL", true},
        {L"?odels.vpl", L"models.vpl", true},
        {L"?odels.vpl", L"odels.vpl", false},
        {L"m*s*.v?l", L"mass-models.vpl", true},
        {L"a*b", L"a-b-c", false},
        {L"*.*", L"README", true},
        {L"*.*", L"a.b", true},
        {L"name.*", L"name", true},
        {L"name.*", L"name.txt", true},
        {L"name.*", L"names", false},
        {L"*", L"*x", true},  // a star in the name is just a character
        {L"\u0436\u00e9*", L"\u0416\u00c9.vpl", true},
        {L"\u0178", L"\u00ff", true},
        {L"\u0101", L"\u0100", true},
        {L"\u0101", L"\u0102", false},
        {L"\u03c9", L"\u03a9", true},
        {L"\u0451", L"\u0401", true},
        {L"", L"", true},
        {L"", L"x", false},
    };
    // Both texts go into the message as UTF-8, so a failing row can be recognised without counting
    // through the table.
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
            << WideToUtf8(c.pattern) << " against " << WideToUtf8(c.name);
}

}  // namespace
}  // namespace rvx::platform
