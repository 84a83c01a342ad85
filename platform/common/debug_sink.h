#pragma once
// Backend hook: the system's own debug channel for a line (the standard
// error echo is common code). Common hook: the debug log file, when open.
#include <string_view>

namespace rvx::platform {
void WriteDebugLineToSystem(std::wstring_view line);
void WriteDebugLineToLogFile(std::wstring_view line);
}  // namespace rvx::platform
