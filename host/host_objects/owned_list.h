#pragma once
// Items a host list owns, handed out by index; an index at or past the end
// (compared unsigned, so a negative one too) gives null.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace rvx::hostobj {

template <typename T>
class OwnedList {
public:
    T* Append(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    T* At(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    std::size_t Size() const { return items_.size(); }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace rvx::hostobj
