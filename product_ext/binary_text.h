#pragma once
// A host's byte block read as text: its bytes up to its size or its first
// zero byte, whichever comes first.
#include <cstring>
#include <string_view>

#include "rvx/values.h"

namespace rvx {

inline std::string_view BytesUpToZero(IBinary* binary) {
    const char* data = binary ? binary->GetData() : nullptr;
    if (!data) return {};
    std::size_t size = binary->GetSize();
    const void* zero = std::memchr(data, 0, size);
    return std::string_view(data, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : size);
}

}  // namespace rvx
