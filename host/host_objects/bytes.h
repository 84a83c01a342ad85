#pragma once
// Bytes the module hands over, copied; nothing for a null block or a size
// below 1.
#include <vector>

namespace rvx::hostobj {

template <typename Size>
std::vector<char> CopyBytes(const char* data, Size size) {
    if (!data || size <= 0) return {};
    return std::vector<char>(data, data + size);
}

}  // namespace rvx::hostobj
