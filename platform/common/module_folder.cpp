// The folder overrides that tests linking the core statically use.
#include <mutex>

#include "platform/common/module_folder.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {
// One lock guards all the overrides below; their accessors return bare references, so callers take
// it before reading or writing through them.
std::mutex& OverrideLock() {
    static NoDestructor<std::mutex> lock;  // outlives every static user
    return *lock;
}
std::wstring& Override() {
    static NoDestructor<std::wstring> folder;
    return *folder;
}
// `active` is separate from the text because an empty folder is a valid override here, while for
// the other folders empty means none is set.
struct AppDataOverride {
    bool active = false;
    std::wstring folder;
};
AppDataOverride& CommonAppDataOverride() {
    static NoDestructor<AppDataOverride> state;
    return *state;
}
std::wstring& HostFolderOverride() {
    static NoDestructor<std::wstring> folder;
    return *folder;
}
std::wstring& TemporaryFolderOverride() {
    static NoDestructor<std::wstring> folder;
    return *folder;
}

// The override when one is set, else the system's folder; both end with a
// separator.
std::wstring OverriddenFolder(std::wstring& override, std::wstring (*system)()) {
    {
        // The lock covers only the look at the override, whose copy is made before the guard goes;
        // the system is asked after it is released.
        std::lock_guard<std::mutex> guard(OverrideLock());
        if (!override.empty()) return override;
    }
    return WithTrailingSeparator(system());
}

void SetFolderOverride(std::wstring& override, const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(OverrideLock());
    // An empty folder stays empty here, which is what removes the override.
    override = WithTrailingSeparator(folder);
}
}  // namespace

std::wstring HostExecutableFolder() { return OverriddenFolder(HostFolderOverride(), SystemHostExecutableFolder); }
void SetHostExecutableFolderOverride(const std::wstring& folder) { SetFolderOverride(HostFolderOverride(), folder); }

std::wstring TemporaryFolder() { return OverriddenFolder(TemporaryFolderOverride(), SystemTemporaryFolder); }
void SetTemporaryFolderOverride(const std::wstring& folder) { SetFolderOverride(TemporaryFolderOverride(), folder); }

std::wstring CommonAppDataFolder() {
    {
        std::lock_guard<std::mutex> guard(OverrideLock());
        if (CommonAppDataOverride().active) return CommonAppDataOverride().folder;
    }
    return SystemCommonAppDataFolder();
}

void SetCommonAppDataFolderOverride(const std::wstring& folder) {
    // Trailing separators go, but the last character stays: "/data//" becomes "/data", and "/"
    // remains the root instead of turning into the empty text that means no folder.
    std::wstring trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == kPathSeparator)) trimmed.pop_back();
    std::lock_guard<std::mutex> guard(OverrideLock());
    CommonAppDataOverride() = {true, trimmed};
}

void ClearCommonAppDataFolderOverride() {
    std::lock_guard<std::mutex> guard(OverrideLock());
    CommonAppDataOverride() = {};
}

std::wstring ModuleFolder() {
    {
        std::lock_guard<std::mutex> guard(OverrideLock());
        if (!Override().empty()) return Override();
    }
    // The backend hook promises no trailing separator, so one is added here; an empty result stays
    // empty and still tells the caller that the lookup failed.
    return WithTrailingSeparator(FolderOfThisBinary());
}

void SetModuleFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(OverrideLock());
    Override() = folder.empty() ? folder : WithTrailingSeparator(folder);
}

}  // namespace rvx::platform
