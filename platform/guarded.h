#pragma once
// Nothing escapes an exported function, an interface operation or a call
// into code that is not ours (the host's, a companion's): whatever the call
// throws stops here and counts as the given failure result.
#include <utility>

namespace rvx {

template <class Result, class Call>
Result Guarded(Result failure, Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (...) {
        return failure;
    }
}

template <class Call>
void Guarded(Call&& call) noexcept {
    try {
        std::forward<Call>(call)();
    } catch (...) {
    }
}

}  // namespace rvx
