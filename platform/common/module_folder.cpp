// The module folder override that tests linking the core statically use.
#include <mutex>

#include "platform/common/module_folder.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {
std::mutex& OverrideLock() {
    static NoDestructor<std::mutex> lock;  // outlives every static user
    return *lock;
}
std::wstring& Override() {
    static NoDestructor<std::wstring> folder;
    return *folder;
}
}  // namespace

std::wstring ModuleFolder() {
    {
        std::lock_guard<std::mutex> guard(OverrideLock());
        if (!Override().empty()) return Override();
    }
    return WithTrailingSeparator(FolderOfThisBinary());
}

void SetModuleFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(OverrideLock());
    Override() = folder.empty() ? folder : WithTrailingSeparator(folder);
}

}  // namespace rvx::platform
