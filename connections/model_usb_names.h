#pragma once
// The six model USB device names the phone scan looks for, each in its own
// zero-filled buffer of the size the scan library expects.
#include <array>
#include <cstddef>

#include "companions/phone_detect.h"

namespace rvx {

class ModelUsbNames {
public:
    static constexpr std::size_t kBufferSize = 20;

    ModelUsbNames();
    ModelUsbNames(const ModelUsbNames&) = delete;
    ModelUsbNames& operator=(const ModelUsbNames&) = delete;

    // The array of six pointers GetDeviceList takes.
    const char* const* Pointers() const { return pointers_.data(); }

private:
    std::array<std::array<char, kBufferSize>, kModelUsbNameCount> buffers_{};
    std::array<const char*, kModelUsbNameCount> pointers_{};
};

}  // namespace rvx
