// Which fitting packages are offered, by the two firmware offer settings and
// the major-version guard.
#include <gtest/gtest.h>

#include "host/host_objects/firmware.h"
#include "product/rules/firmware_offers.h"

namespace rvx {
namespace {

// Reduces entries to their version texts in the order given, so the tests compare both the
// selection and its order.
std::vector<std::wstring> Versions(const std::vector<PackageEntry>& entries) {
    std::vector<std::wstring> texts;
    for (const PackageEntry& entry : entries) texts.push_back(entry.versionText);
    return texts;
}

// Gives every entry the same designator, which leaves the version as the one thing that can tell
// them apart.
std::vector<PackageEntry> Entries(const std::vector<std::wstring>& versions) {
    std::vector<PackageEntry> entries;
    for (const std::wstring& version : versions) entries.push_back({version, L"QH102"});
    return entries;
}

struct OfferCase {
    int filter;
    int downgrade;
    std::vector<std::wstring> offered;
};

TEST(FirmwareOffers, TheOfferTableForAPhoneOnVersion2_5) {
    // The versions are deliberately unsorted: the expected rows show that filtering keeps the
    // list's own order. A pair with a value other than 0 or 1 offers everything, as {2, 0} and {0,
    // 2} do.
    const auto entries = Entries({L"2.4", L"2.6", L"2.5", L"2.7"});
    const OfferCase cases[] = {
        {0, 0, {L"2.6", L"2.5", L"2.7"}},          // not older than the phone
        {0, 1, {L"2.4", L"2.6", L"2.5", L"2.7"}},  // every entry
        {1, 0, {L"2.7"}},                          // the newest only
        {1, 1, {L"2.4", L"2.6", L"2.5", L"2.7"}},
        {-1, -1, {L"2.4", L"2.6", L"2.5", L"2.7"}},  // the default pair
        {2, 0, {L"2.4", L"2.6", L"2.5", L"2.7"}},
        {0, 2, {L"2.4", L"2.6", L"2.5", L"2.7"}},
    };
    for (const OfferCase& c : cases)
        EXPECT_EQ(Versions(OfferedEntries(entries, c.filter, c.downgrade, L"2.5")), c.offered)
            << c.filter << "/" << c.downgrade;
}

TEST(FirmwareOffers, OnlyOlderEntriesOfferNothingUnderTheNotOlderRule) {
    EXPECT_TRUE(OfferedEntries(Entries({L"1.0", L"2.4"}), 0, 0, L"2.5").empty());
    // The newest-only rule does not look at the phone's version: 2.4 is offered even to a phone on
    // 9.9.
    EXPECT_EQ(Versions(OfferedEntries(Entries({L"1.0", L"2.4"}), 1, 0, L"9.9")), std::vector<std::wstring>{L"2.4"});
}

TEST(FirmwareOffers, VersionsCompareAsTextsNotNumbers) {
    // 9.1 is greater than 10.0 code unit by code unit.
    const auto entries = Entries({L"10.0", L"9.1"});
    EXPECT_EQ(NewestEntry(entries)->versionText, L"9.1");
    // "10.0" is dropped as older than "9.0", because '1' sorts before '9'.
    EXPECT_EQ(Versions(OfferedEntries(entries, 0, 0, L"9.0")), std::vector<std::wstring>{L"9.1"});
}

TEST(FirmwareOffers, TheNewestEntryIsTheFirstOfTheGreatestVersion) {
    // B and C tie at 3.0 and the earlier one is returned, so a later equal version must not
    // replace the one found. An empty list gives a null pointer.
    std::vector<PackageEntry> entries = {{L"2.0", L"A"}, {L"3.0", L"B"}, {L"3.0", L"C"}, {L"1.0", L"D"}};
    EXPECT_EQ(NewestEntry(entries)->typeDesignator, L"B");
    EXPECT_EQ(NewestEntry({}), nullptr);
}

// The newest package's version comes first and the phone's second; an update is recommended only
// when the first is strictly greater.
TEST(FirmwareOffers, RecommendationSaysWhetherThePhoneHasTheNewest) {
    EXPECT_EQ(UpdateRecommendation(L"2.6", L"2.5"), kUpdateRecommended);
    EXPECT_EQ(UpdateRecommendation(L"2.5", L"2.5"), kPhoneHasNewest);
    EXPECT_EQ(UpdateRecommendation(L"2.4", L"2.5"), kPhoneHasNewest);
    EXPECT_EQ(UpdateRecommendation(L"", L"2.5"), kPhoneHasNewest);  // no packages left
}

TEST(FirmwareOffers, MajorNumbersAreTheLeadingDigits) {
    // Reading stops at the first character that is not a digit, and no leading digit gives 0. A
    // number too large for an int is held at 2147483647 instead of wrapping.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"20.1", 20}, {L"19.9.3", 19}, {L"7", 7},        {L"V5.0", 0},
        {L"", 0},      {L".5", 0},      {L"12abc.3", 12}, {L"99999999999999999999.1", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(MajorNumber(c.first), c.second);
}

// The guard edits the list in place. It picks the greatest entry, here 19.9, and keeps it only if
// its major number is not below the phone's: 19 against 20 empties the list, 19 against 19 leaves
// that entry alone.
TEST(FirmwareOffers, TheMajorVersionGuardKeepsTheGreatestEntryOrNone) {
    auto entries = Entries({L"19.1", L"19.9", L"18.0"});
    ApplyMajorVersionGuard(entries, L"20.1");
    EXPECT_TRUE(entries.empty());

    entries = Entries({L"19.1", L"19.9", L"18.0"});
    ApplyMajorVersionGuard(entries, L"19.0");
    EXPECT_EQ(Versions(entries), std::vector<std::wstring>{L"19.9"});

    // Equal versions: the greater type designator wins.
    entries = {{L"5.0", L"QH101"}, {L"5.0", L"QH102"}, {L"4.0", L"QH109"}};
    // Version is compared before designator, so QH109 on 4.0 loses. The phone's 5.9 is above 5.0,
    // yet the entry stays because both majors are 5.
    ApplyMajorVersionGuard(entries, L"5.9");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].typeDesignator, L"QH102");
}

TEST(FirmwareOffers, TheGuardAppliesToTwoDesignatorsExactly) {
    EXPECT_TRUE(HasMajorVersionGuard(L"QH-101"));
    EXPECT_TRUE(HasMajorVersionGuard(L"QH-102"));
    // Case, a trailing space and a missing hyphen each break the match, so the unhyphenated form
    // that package entries carry is refused here.
    for (const wchar_t* other : {L"QH-103", L"QH-104", L"qh-101", L"QH-101 ", L"QH101", L""})
        EXPECT_FALSE(HasMajorVersionGuard(other));
}

TEST(FirmwareOffers, OfferedVersionsCarryTheirIds) {
    hostobj::HostFirmwareVersionList list;
    AddOfferedVersions(&list, {{L"V_S", L"QH102"}}, L"059A001");
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.At(0)->Id(), L"V_S");
    EXPECT_EQ(list.At(0)->Name(), L"V_S");
    EXPECT_EQ(list.At(0)->Variant(), L"059A001");
    // The description joins designator and version with an underscore, while id and name are both
    // the bare version.
    EXPECT_EQ(list.At(0)->Description(), L"QH102_V_S");
    AddOfferedVersions(nullptr, {{L"V", L"QH102"}}, L"C");  // a host without a list: nothing to fill
}

}  // namespace
}  // namespace rvx
