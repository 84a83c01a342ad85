#include <windows.h>

#include <string>

#include "platform/common/debug_sink.h"

namespace rvx::platform {

void WriteDebugLineToSystem(std::wstring_view line) {
    std::wstring terminated(line);  // the view need not end with a zero
    OutputDebugStringW(terminated.c_str());
}

}  // namespace rvx::platform
