/*
 * Loads, queries and frees DLLs through a handle that stays null when a load fails; LastError
 * reads the calling thread's error code, so call it before another system call replaces that code.
 */
#include <windows.h>

#include <utility>

#include "platform/platform.h"
#include "platform/win32/handle.h"

namespace rvx::platform {

SharedLibrary SharedLibrary::Load(const std::wstring& path) {
    SharedLibrary library;
    library.handle_ = LoadLibraryW(path.c_str());
    return library;
}

SharedLibrary SharedLibrary::LoadWithItsFolder(const std::wstring& path) {
    SharedLibrary library;
    // The DLL's dependencies are searched for in its own folder instead of the program's, which
    // needs an absolute path.
    library.handle_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return library;
}

std::wstring SharedLibrary::FileName(const std::wstring& baseName) { return baseName + L".dll"; }

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

bool SharedLibrary::Unload() {
    if (!handle_) return true;
    // The handle is cleared whatever FreeLibrary returns, so a second call returns true and frees
    // nothing twice.
    return FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr))) != 0;
}

// The function's own address identifies the binary it is linked into; the pin holds until the
// process ends, whatever FreeLibrary calls follow.
bool KeepThisBinaryLoaded() {
    HMODULE self = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(&KeepThisBinaryLoaded), &self) != 0;
}

std::wstring SharedLibrary::LastError() {
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    win32::LocalMemory<wchar_t> owned(text);
    return text ? std::wstring(text) : L"error " + std::to_wstring(code);
}

}  // namespace rvx::platform
