#include "formats/vpl/package_folder.h"

#include <mutex>

#include "platform/platform.h"

namespace rvx {
namespace {

std::mutex& FolderLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: usable from any static destructor
    return *lock;
}
std::wstring& Configured() {
    static std::wstring* folder = new std::wstring;
    return *folder;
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
    static const std::wstring* folder = new std::wstring(ComputePackageFolder());  // thread-safe once
    return *folder;
}

void SetConfiguredPackageFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(FolderLock());
    Configured() = folder;
}

}  // namespace rvx
