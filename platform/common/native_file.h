#pragma once
// Backend hooks behind the file call table: the C runtime's FILE for a wide
// path (null for a folder or on failure), and the system's delete.
#include <string>

namespace rvx::platform {
void* OpenNativeFile(const std::wstring& path, const char* mode);
bool RemoveNativeFile(const std::wstring& path);
}  // namespace rvx::platform
