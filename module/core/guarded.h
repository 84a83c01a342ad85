#pragma once
// Nothing an interface operation raises may reach the host: the body's
// exception stops here and becomes the operation's failure result.
#include "rvx/result_codes.h"

namespace rvx {

constexpr int kResultUnexpectedFailure = kResultMissingArgument;

template <typename Body>
int Guarded(Body&& body, int failure = kResultUnexpectedFailure) {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace rvx
