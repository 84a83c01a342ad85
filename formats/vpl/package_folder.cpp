#include "formats/vpl/package_folder.h"

#include <mutex>

#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx {
namespace {

// The lock is never destroyed and lives in the binary's own storage; the
// folder texts go with the binary's static objects at unload, so nothing of
// them stays on the heap.
std::mutex& FolderLock() {
    static platform::NoDestructor<std::mutex> lock;
    return *lock;
}
std::wstring& Configured() {
    static std::wstring folder;
    return folder;
}

// The folder of this module life, once a first call has fixed it. A lock of
// its own, taken before FolderLock when the folder is computed.
struct FixedFolder {
    bool fixed = false;
    std::wstring text;
};
std::mutex& FixedLock() {
    static platform::NoDestructor<std::mutex> lock;
    return *lock;
}
FixedFolder& Fixed() {
    static FixedFolder folder;
    return folder;
}

}  // namespace

std::wstring ComputePackageFolder() {
    {
        std::lock_guard<std::mutex> guard(FolderLock());
        if (!Configured().empty()) return platform::WithTrailingSeparator(Configured());
    }
    std::wstring common = platform::CommonAppDataFolder();
    if (common.empty()) common = kFallbackCommonAppData;
    while (!common.empty() && common.back() == platform::kPathSeparator) common.pop_back();
    return common + kPackageFolderSuffix;
}

const std::wstring& PackageFolder() {
    std::lock_guard<std::mutex> guard(FixedLock());
    FixedFolder& folder = Fixed();
    if (!folder.fixed) {
        folder.text = ComputePackageFolder();
        folder.fixed = true;
    }
    return folder.text;
}

void ForgetPackageFolder() {
    std::lock_guard<std::mutex> guard(FixedLock());
    Fixed().fixed = false;
}

void SetConfiguredPackageFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(FolderLock());
    Configured() = folder;
}

}  // namespace rvx
