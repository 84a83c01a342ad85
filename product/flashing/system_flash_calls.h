#pragma once
// The flashing seam over the real UsbFlasher library. Built as its own
// library (rvx_flash_calls) so that only a binary that links the flashing
// library's import library pulls it in.
#include "product/flashing/flash_calls.h"

namespace rvx {

FlashCalls& SystemFlashCalls();

}  // namespace rvx
