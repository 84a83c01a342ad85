#include "platform/common/debug_sink.h"

namespace rvx::platform {

// POSIX has no system debug channel: lines reach standard error (when
// enabled) and the captures, both done in common code.
void WriteDebugLineToSystem(std::wstring_view) {}

}  // namespace rvx::platform
