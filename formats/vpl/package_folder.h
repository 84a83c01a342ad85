#pragma once
// PackageFolder: where the firmware packages lie, computed once per module
// life. By default the application data folder common to all users followed by
// "\Orvel\Orvel Service Verez\TPLS\" ("/" on POSIX). A deployment may name
// another folder (the package_folder setting, applied at load through
// SetConfiguredPackageFolder); tests point the common folder elsewhere through
// the platform (SetCommonAppDataFolderOverride). See docs/packages.md.
#include <string>

namespace rvx {

// The folder part appended to the common application data folder.
#if defined(_WIN32)
constexpr const wchar_t* kPackageFolderSuffix = L"\\Orvel\\Orvel Service Verez\\TPLS\\";
#else
constexpr const wchar_t* kPackageFolderSuffix = L"/Orvel/Orvel Service Verez/TPLS/";
#endif

// Used when the system cannot give the common application data folder.
#if defined(_WIN32)
constexpr const wchar_t* kFallbackCommonAppData = L"C:\\Documents and Settings\\All Users\\Application Data";
#else
constexpr const wchar_t* kFallbackCommonAppData = L"/var/lib";
#endif

// The folder as it would be computed now: the configured folder when one is
// set, else the common application data folder (or the fallback) plus the
// suffix. Always ends with a separator.
std::wstring ComputePackageFolder();

// The module's package folder: computed at the first call (under a lock, so
// concurrent first calls agree) and unchanged afterwards. The text stays at
// one address for the whole process.
const std::wstring& PackageFolder();

// Tests only, between two cases of one process with nothing of the module
// running: the next PackageFolder() computes the folder again, as in a new
// module life.
void ForgetPackageFolder();

// The deployment's own folder; an empty text removes it. Only a call before
// the first PackageFolder() changes what the module uses.
void SetConfiguredPackageFolder(const std::wstring& folder);

}  // namespace rvx
