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

    // Replaces the content of `list` (a sink with Clear and Add) with the
    // pairs `visitAll` gives, or leaves it alone when the call fails.
    template <typename List, typename VisitAll>
    static int FillList(List* list, VisitAll visitAll) noexcept {
        try {
            TextPairs found;
            int result = found.Collect(visitAll, list != nullptr);
            // A fault may answer 0 without looking at the arguments: no list, nothing to fill.
            if (result != PHONE_LAB_OK || !list) return result;
            list->Clear();
            for (const auto& [first, second] : found.pairs) list->Add(first.c_str(), second.c_str());
            return PHONE_LAB_OK;
        } catch (...) {
            return PHONE_LAB_INTERNAL_ERROR;
        }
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
