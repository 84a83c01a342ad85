/*
 * Reads and writes flags by their 1-based number: flag 6 lives in flags_[5] and logs as
 * "GetSupportFlag6".
 */
#include "host/host_objects/function_support.h"

#include <string>

namespace rvx::hostobj {

void HostFunctionSupport::Set(int number, int value) {
    Log(L"SetSupportFlag" + std::to_wstring(number), value);
    flags_[number - 1] = value;
}

int HostFunctionSupport::Get(int number) {
    Log(L"GetSupportFlag" + std::to_wstring(number));
    return flags_[number - 1];
}

}  // namespace rvx::hostobj
