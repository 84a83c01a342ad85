#include <dlfcn.h>

#include <utility>

#include "platform/platform.h"

namespace rvx::platform {

SharedLibrary SharedLibrary::Load(const std::wstring& path) {
    SharedLibrary library;
    library.handle_ = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    return library;
}

std::wstring SharedLibrary::FileName(const std::wstring& baseName) { return L"lib" + baseName + L".so"; }

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool SharedLibrary::Unload() {
    if (!handle_) return true;
    return dlclose(std::exchange(handle_, nullptr)) == 0;
}

std::wstring SharedLibrary::LastError() {
    const char* error = dlerror();
    return error ? Utf8ToWide(error) : std::wstring();
}

}  // namespace rvx::platform
