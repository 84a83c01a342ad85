#include <atomic>
#include <cstdio>

#include "platform/common/debug_sink.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {
std::atomic<bool> toStderr{false};
}

void SetDebugToStderr(bool enabled) { toStderr = enabled; }

void WriteDebugLineToSystem(std::wstring_view line) {
    if (!toStderr) return;
    std::string text = WideToUtf8(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace rvx::platform
