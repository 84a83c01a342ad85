/*
 * Narrows the packages that fit a phone to those a host is offered, and turns the result into a
 * recommendation flag and version rows. The two settings are first mapped to one rule, which
 * OfferedEntries then applies to a copy of the list. The major-version guard works separately and
 * changes the caller's list in place. All functions work on their arguments alone and share no
 * state.
 */
#include "product/rules/firmware_offers.h"

#include <climits>
#include <cwchar>

namespace rvx {
namespace {

constexpr const wchar_t* kGuardedDesignators[] = {L"QH-102", L"QH-101"};

// The type designator only breaks ties between equal version texts.
bool IsGreater(const PackageEntry& a, const PackageEntry& b) {
    if (a.versionText != b.versionText) return a.versionText > b.versionText;
    return a.typeDesignator > b.typeDesignator;
}

// Whether the pair offers only entries not older than the phone, the newest
// only, or everything (any pair but the two named).
enum class OfferRule { NotOlder, NewestOnly, Every };

OfferRule RuleOf(int versionFilter, int downgradeEnabled) {
    // Only 0/0 and filter 1 with downgrade 0 narrow the list; a filter of 2, or any nonzero
    // downgrade value, falls through to Every.
    if (downgradeEnabled == 0 && versionFilter == 0) return OfferRule::NotOlder;
    if (downgradeEnabled == 0 && versionFilter == 1) return OfferRule::NewestOnly;
    return OfferRule::Every;
}

}  // namespace

int MajorNumber(const std::wstring& text) {
    long long value = 0;
    for (wchar_t c : text) {
        // Reading ends at the first character that is no digit: "12.3" gives 12, "V2" gives 0.
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        // Testing after each digit keeps the value small enough that the next multiplication by
        // ten cannot overflow long long.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

bool HasMajorVersionGuard(const std::wstring& typeDesignator) {
    for (const wchar_t* guarded : kGuardedDesignators)
        if (typeDesignator == guarded) return true;
    return false;
}

void ApplyMajorVersionGuard(std::vector<PackageEntry>& entries, const std::wstring& phoneVersion) {
    if (entries.empty()) return;
    const PackageEntry* greatest = &entries.front();
    for (const PackageEntry& entry : entries)
        if (IsGreater(entry, *greatest)) greatest = &entry;
    // The pointer refers into the vector, so the entry is copied before clear() destroys it.
    PackageEntry kept = *greatest;
    entries.clear();
    // Equal major numbers pass: "2.1" stays for a phone at "2.9", while "1.9" is dropped and the
    // list ends up empty.
    if (MajorNumber(kept.versionText) >= MajorNumber(phoneVersion)) entries.push_back(std::move(kept));
}

const PackageEntry* NewestEntry(const std::vector<PackageEntry>& entries) {
    // With an empty list the loop does not run, so the null pointer is not dereferenced.
    const PackageEntry* newest = entries.empty() ? nullptr : &entries.front();
    for (const PackageEntry& entry : entries)
        if (std::wcscmp(entry.versionText.c_str(), newest->versionText.c_str()) > 0) newest = &entry;
    return newest;
}

std::vector<PackageEntry> OfferedEntries(const std::vector<PackageEntry>& entries, int versionFilter,
                                         int downgradeEnabled, const std::wstring& phoneVersion) {
    switch (RuleOf(versionFilter, downgradeEnabled)) {
        case OfferRule::NotOlder: {
            std::vector<PackageEntry> offered;
            // An entry with the phone's own version stays on offer; only smaller texts are left
            // out.
            for (const PackageEntry& entry : entries)
                if (!(entry.versionText < phoneVersion)) offered.push_back(entry);
            return offered;
        }
        case OfferRule::NewestOnly: {
            const PackageEntry* newest = NewestEntry(entries);
            return newest ? std::vector<PackageEntry>{*newest} : std::vector<PackageEntry>{};
        }
        case OfferRule::Every: break;
    }
    return entries;
}

int UpdateRecommendation(const std::wstring& newestVersion, const std::wstring& phoneVersion) {
    return newestVersion <= phoneVersion ? kPhoneHasNewest : kUpdateRecommended;
}

void AddOfferedVersions(IFirmwareVersionList* versions, const std::vector<PackageEntry>& offered,
                        const std::wstring& productCode) {
    if (!versions) return;
    for (const PackageEntry& entry : offered) {
        // This text lives for one pass only, so the pointers given to Add are good just for the
        // duration of that call.
        std::wstring description = entry.typeDesignator + L"_" + entry.versionText;
        versions->Add(entry.versionText.c_str(), entry.versionText.c_str(), productCode.c_str(), description.c_str());
    }
}

}  // namespace rvx
