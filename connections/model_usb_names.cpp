/*
 * Copies the fixed names into per-object buffers and points the scan's array at them.
 */
#include "connections/model_usb_names.h"

#include <cstring>

namespace rvx {
namespace {

constexpr const char* kModelUsbNames[kModelUsbNameCount] = {
    "Orvel M10 USB", "Orvel M10i USB", "Orvel C21-1 USB", "Orvel X21-0 USB", "Orvel  USB", "Orvel M10(i) USB",
};

}  // namespace

ModelUsbNames::ModelUsbNames() {
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        // Copies at most 19 characters, so the zero-filled buffer's last byte remains the
        // terminator.
        std::strncpy(buffers_[i].data(), kModelUsbNames[i], kBufferSize - 1);
        pointers_[i] = buffers_[i].data();
    }
}

}  // namespace rvx
