// The backup identifier's shape.
#include <gtest/gtest.h>

#include <cwctype>

#include "product/rules/backup_id.h"

namespace rvx {
namespace {

TEST(BackupId, PrefixTimeAndADrawFromATimeSeededGenerator) {
    std::wstring id = MakeBackupId(kBackupIdPrefix, 1766400000);
    // Thirteen is the three prefix letters plus the ten digits of the time; the assertion ensures
    // that a draw follows them.
    ASSERT_GT(id.size(), 13u);
    EXPECT_EQ(id.substr(0, 13), L"BID1766400000");
    std::wstring draw = id.substr(13);
    ASSERT_FALSE(draw.empty());
    for (wchar_t c : draw) EXPECT_TRUE(std::iswdigit(c));
    EXPECT_LE(std::stoi(draw), 32767);
    // The same second gives the same identifier.
    EXPECT_EQ(MakeBackupId(kBackupIdPrefix, 1766400000), id);
}

TEST(BackupId, NowStartsWithThePrefixAndHoldsOnlyDigitsAfterIt) {
    std::wstring id = MakeBackupId(kBackupIdPrefix);
    // Searching backwards from position 0 can match at the start alone, which makes this a
    // starts-with check.
    ASSERT_EQ(id.rfind(L"BID", 0), 0u);
    ASSERT_GT(id.size(), 3u);
    for (wchar_t c : id.substr(3)) EXPECT_TRUE(std::iswdigit(c));
    EXPECT_LE(id.size(), 1023u);
}

}  // namespace
}  // namespace rvx
