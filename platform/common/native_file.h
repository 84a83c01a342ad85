#pragma once
// Backend hook: the C runtime's FILE for a wide path, or null.
#include <string>

namespace rvx::platform {
void* OpenNativeFile(const std::wstring& path, const char* mode);
}
