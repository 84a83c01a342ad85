#pragma once
// Companion and host code is not ours: whatever it throws stops here and
// counts as the given failure result.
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
