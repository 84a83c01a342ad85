// libFuzzer target: packages found for a phone (version texts and type
// designators as file names give them) and the phone's version. The order
// the offers use is a strict weak order, and every offer rule and the update
// recommendation follow it:
// - "newer" (NewestEntry of two picks the second) is irreflexive, asymmetric
//   and transitive, and so is "neither is newer", on the sampled triples;
// - NewestEntry is the first entry nothing is newer than;
// - UpdateRecommendation recommends exactly when the newest is newer than
//   the phone's version;
// - the not-older rule keeps, in list order, exactly the entries the phone's
//   version is not newer than; the newest-only rule the newest alone;
// - the major-version guard keeps only the greatest, when its major number
//   is not below the phone's.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "product/rules/firmware_offers.h"

namespace {

using rvx::PackageEntry;
using rvx::fuzz::Check;

constexpr std::size_t kMaxEntries = 12;
constexpr std::size_t kMaxTextBytes = 16;

// Newer by the version text alone: the order NewestEntry and the
// recommendation use.
bool Newer(const std::wstring& a, const std::wstring& b) {
    const std::vector<PackageEntry> pair{{b, L""}, {a, L""}};
    return rvx::NewestEntry(pair) == &pair[1];
}

bool Equivalent(const std::wstring& a, const std::wstring& b) { return !Newer(a, b) && !Newer(b, a); }

void CheckStrictWeakOrder(const std::wstring& a, const std::wstring& b, const std::wstring& c) {
    Check(!Newer(a, a));
    Check(!(Newer(a, b) && Newer(b, a)));
    if (Newer(a, b) && Newer(b, c)) Check(Newer(a, c));
    if (Equivalent(a, b) && Equivalent(b, c)) Check(Equivalent(a, c));
    // The recommendation follows the same order.
    Check((rvx::UpdateRecommendation(a, b) == rvx::kUpdateRecommended) == Newer(a, b));
    Check((rvx::UpdateRecommendation(a, b) == rvx::kPhoneHasNewest) == !Newer(a, b));
}

void CheckNewest(const std::vector<PackageEntry>& entries, const std::wstring& phoneVersion) {
    const PackageEntry* newest = rvx::NewestEntry(entries);
    Check((newest == nullptr) == entries.empty());
    const std::wstring newestText = newest ? newest->versionText : std::wstring();
    bool anyNewerThanPhone = false;
    for (const PackageEntry& entry : entries) {
        Check(!Newer(entry.versionText, newestText));
        if (&entry < newest) Check(Newer(newestText, entry.versionText));  // the first of the greatest
        anyNewerThanPhone = anyNewerThanPhone || Newer(entry.versionText, phoneVersion);
    }
    const int recommendation = rvx::UpdateRecommendation(newestText, phoneVersion);
    Check(recommendation == (anyNewerThanPhone ? rvx::kUpdateRecommended : rvx::kPhoneHasNewest));
}

void CheckNotOlderRule(const std::vector<PackageEntry>& entries, const std::wstring& phoneVersion) {
    const std::vector<PackageEntry> offered = rvx::OfferedEntries(entries, 0, 0, phoneVersion);
    std::size_t next = 0;
    for (const PackageEntry& entry : entries) {
        if (Newer(phoneVersion, entry.versionText)) continue;
        Check(next < offered.size() && offered[next] == entry);
        ++next;
    }
    Check(next == offered.size());
}

void CheckNewestOnlyRule(const std::vector<PackageEntry>& entries, const std::wstring& phoneVersion) {
    const std::vector<PackageEntry> offered = rvx::OfferedEntries(entries, 1, 0, phoneVersion);
    const PackageEntry* newest = rvx::NewestEntry(entries);
    Check(offered.size() == (newest ? 1u : 0u));
    if (newest) Check(offered[0] == *newest);
    Check(rvx::OfferedEntries(entries, 1, 1, phoneVersion) == entries);  // any other pair offers all
}

// The greatest entry by version text, then type designator.
const PackageEntry* Greatest(const std::vector<PackageEntry>& entries) {
    auto key = [](const PackageEntry& e) { return std::tie(e.versionText, e.typeDesignator); };
    auto found = std::max_element(entries.begin(), entries.end(),
                                  [&](const PackageEntry& a, const PackageEntry& b) { return key(a) < key(b); });
    return found == entries.end() ? nullptr : &*found;
}

void CheckMajorVersionGuard(const std::vector<PackageEntry>& entries, const std::wstring& phoneVersion) {
    std::vector<PackageEntry> kept = entries;
    rvx::ApplyMajorVersionGuard(kept, phoneVersion);
    const PackageEntry* greatest = Greatest(entries);
    const bool keeps = greatest && rvx::MajorNumber(greatest->versionText) >= rvx::MajorNumber(phoneVersion);
    Check(kept.size() == (keeps ? 1u : 0u));
    if (keeps) Check(kept[0] == *greatest);
}

void CheckMajorNumber(const std::wstring& text) {
    long long expected = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        expected = expected * 10 + (c - L'0');
        if (expected > INT_MAX) break;
    }
    Check(rvx::MajorNumber(text) == (expected > INT_MAX ? INT_MAX : static_cast<int>(expected)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::wstring phoneVersion = rvx::fuzz::ConsumeTextWithoutZeros(input, kMaxTextBytes);
    std::vector<PackageEntry> entries;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, kMaxEntries);
    for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        std::wstring version = rvx::fuzz::ConsumeTextWithoutZeros(input, kMaxTextBytes);
        entries.push_back({version, rvx::fuzz::ConsumeTextWithoutZeros(input, 4)});
    }

    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j < entries.size(); ++j)
            CheckStrictWeakOrder(entries[i].versionText, entries[j].versionText,
                                 entries[(i + j) % entries.size()].versionText);
    for (const PackageEntry& entry : entries) {
        CheckStrictWeakOrder(entry.versionText, phoneVersion, entries.front().versionText);
        CheckMajorNumber(entry.versionText);
    }
    CheckMajorNumber(phoneVersion);
    CheckNewest(entries, phoneVersion);
    CheckNotOlderRule(entries, phoneVersion);
    CheckNewestOnlyRule(entries, phoneVersion);
    CheckMajorVersionGuard(entries, phoneVersion);
    return 0;
}
