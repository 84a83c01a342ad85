/*
 * Wraps the dl* calls: Load fills a handle that Symbol and Unload then use. A failed load still
 * returns an object, with a null handle, on which Symbol gives null and Unload succeeds.
 */
#include <dlfcn.h>

#include <utility>

#include "platform/platform.h"

namespace rvx::platform {

SharedLibrary SharedLibrary::Load(const std::wstring& path) {
    SharedLibrary library;
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded later.
    library.handle_ = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    return library;
}

SharedLibrary SharedLibrary::LoadWithItsFolder(const std::wstring& path) { return Load(path); }

std::wstring SharedLibrary::FileName(const std::wstring& baseName) { return L"lib" + baseName + L".so"; }

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool SharedLibrary::Unload() {
    if (!handle_) return true;
    // The handle is dropped even if dlclose fails, so a second Unload cannot close it again.
    return dlclose(std::exchange(handle_, nullptr)) == 0;
}

bool KeepThisBinaryLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KeepThisBinaryLoaded), &info) == 0 || info.dli_fname == nullptr) return false;
    // RTLD_NOLOAD: the binary already loaded only gains the flag, nothing is
    // loaded anew. The reference taken is never given back.
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

std::wstring SharedLibrary::LastError() {
    // dlerror clears the message as it returns it; asking twice gives an empty string.
    const char* error = dlerror();
    return error ? Utf8ToWide(error) : std::wstring();
}

}  // namespace rvx::platform
