#pragma once
// Pairs of texts the lab visits, collected whole before the caller's list is
// touched: a list is changed only when the call succeeds.
#include <string>
#include <utility>
#include <vector>

#include "phone_lab/service.h"

namespace rvx::lab {

struct TextPairs {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    bool complete = true;

    // Fills the pairs through `visitAll`; a lab result, or
    // PHONE_LAB_INTERNAL_ERROR when memory ran out.
    template <typename VisitAll>
    int Collect(VisitAll visitAll, bool haveList) {
        int result = visitAll(haveList ? &Add : nullptr, this);
        if (result == PHONE_LAB_OK && !complete) return PHONE_LAB_INTERNAL_ERROR;
        return result;
    }

private:
    // Called from the lab's library: nothing may leave it.
    static void Add(void* context, const wchar_t* first, const wchar_t* second) noexcept {
        auto* self = static_cast<TextPairs*>(context);
        try {
            self->pairs.emplace_back(first, second);
        } catch (...) {
            self->complete = false;
        }
    }
};

}  // namespace rvx::lab
