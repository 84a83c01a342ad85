#pragma once
// The objects the module created and the host has not deleted yet. A delete
// export checks its argument here first, so a null, foreign or other-class
// pointer is answered with 0 instead of a cast that can crash. The record
// serves that check only: nothing is destroyed at unload.
#include <algorithm>
#include <mutex>
#include <vector>

namespace rvx {

template <typename Interface>
class LiveObjects {
public:
    void Add(Interface* object) {
        std::lock_guard<std::mutex> guard(lock_);
        objects_.push_back(object);
    }
    // True, and forgotten, when the module made `object` and still holds it.
    bool Remove(Interface* object) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = std::find(objects_.begin(), objects_.end(), object);
        if (object == nullptr || found == objects_.end()) return false;
        objects_.erase(found);
        return true;
    }

private:
    std::mutex lock_;
    std::vector<Interface*> objects_;
};

}  // namespace rvx
