#pragma once
// Which of the packages that fit a phone are offered to the host, by the two
// firmware offer settings: the update check of GetPhoneInfo
// (operations/get_phone_info.cpp); GetFirmwareUpdateInfo lists every fitting
// package without these rules. Version texts compare code unit by code unit
// (9.1 is greater than 10.0); only the major-version guard reads numbers.
#include <string>
#include <vector>

#include "formats/vpl/vpl_config.h"
#include "rvx/values.h"

namespace rvx {

// The integer value of the leading decimal digits of `text` (0 when it has
// none); a value too large for int stays at the largest int.
int MajorNumber(const std::wstring& text);

// Whether the major-version guard applies to the phone's type designator.
bool HasMajorVersionGuard(const std::wstring& typeDesignator);

// Leaves only the greatest entry (by version text, then type designator),
// or none when its major number is below the phone's.
void ApplyMajorVersionGuard(std::vector<PackageEntry>& entries, const std::wstring& phoneVersion);

// The first entry with the greatest version text (ties keep the earlier one);
// null when there are none.
const PackageEntry* NewestEntry(const std::vector<PackageEntry>& entries);

// The entries offered, in list order, for the settings pair.
std::vector<PackageEntry> OfferedEntries(const std::vector<PackageEntry>& entries, int versionFilter,
                                         int downgradeEnabled, const std::wstring& phoneVersion);

// The recommendation flag of the phone information's update part.
constexpr int kUpdateRecommended = 1;
constexpr int kPhoneHasNewest = 2;

// kPhoneHasNewest when the newest version text is not greater than the
// phone's (also for no packages: an empty text), else kUpdateRecommended.
int UpdateRecommendation(const std::wstring& newestVersion, const std::wstring& phoneVersion);

// Adds the offered entries to `versions` as the phone information gives
// them: id and name the version, variant the product code, description
// designator "_" version.
void AddOfferedVersions(IFirmwareVersionList* versions, const std::vector<PackageEntry>& offered,
                        const std::wstring& productCode);

}  // namespace rvx
