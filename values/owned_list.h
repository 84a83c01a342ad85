#pragma once
// The storage behind every list value: items in insertion order, owned by
// the list and destroyed with it.
#include <memory>
#include <utility>
#include <vector>

namespace rvx {

template <class Item>
class OwnedList {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }

    // The index is unsigned on purpose: a host passing -1 gets null, not an item.
    Item* At(unsigned int index) const noexcept { return index < items_.size() ? items_[index].get() : nullptr; }

    // The new item, or null when memory ran out (nothing leaves an operation).
    template <class... Args>
    Item* Append(Args&&... args) noexcept {
        try {
            items_.push_back(std::make_unique<Item>(std::forward<Args>(args)...));
            return items_.back().get();
        } catch (...) {
            return nullptr;
        }
    }

private:
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace rvx
