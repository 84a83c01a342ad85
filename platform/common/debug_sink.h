#pragma once
// Backend hook: where a debug line goes on this system.
#include <string_view>

namespace rvx::platform {
void WriteDebugLineToSystem(std::wstring_view line);
}
