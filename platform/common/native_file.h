#pragma once
// Backend hooks behind the file call table: the C runtime's FILE for a wide
// path (null for a folder or on failure), the system's delete, and the
// system's own file for FileMode::ReadDirect (null on failure).
#include <cstddef>
#include <string>

namespace rvx::platform {
void* OpenNativeFile(const std::wstring& path, const char* mode);
bool RemoveNativeFile(const std::wstring& path);
void* OpenDirectNativeFile(const std::wstring& path);
std::size_t ReadDirectNativeFile(void* file, void* buffer, std::size_t size, bool& failed);
bool CloseDirectNativeFile(void* file);
}  // namespace rvx::platform
