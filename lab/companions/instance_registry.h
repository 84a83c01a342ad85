#pragma once
// The instances a companion library has handed out. Release functions take
// back only what is listed here, so a stray pointer is refused, not freed.
#include <map>
#include <memory>
#include <mutex>

#include "platform/common/no_destructor.h"

namespace rvx::lab {

template <class Interface, class Instance>
class InstanceRegistry {
public:
    // The library's one registry, never destroyed: at process exit a module
    // still loaded (its listener runs on, POSIX destroys statics before the
    // libraries' unload notifications) may still call and release instances.
    // An empty registry holds no heap memory.
    static InstanceRegistry& Shared() {
        static platform::NoDestructor<InstanceRegistry> registry;
        return *registry;
    }

    Interface* Add(std::unique_ptr<Instance> instance) {
        std::lock_guard<std::mutex> lock(mutex_);
        Interface* key = instance.get();
        live_.emplace(key, std::move(instance));
        return key;
    }

    // The instance, no longer listed; null when `key` was never handed out.
    std::unique_ptr<Instance> Take(Interface* key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = live_.find(key);
        if (found == live_.end()) return nullptr;
        std::unique_ptr<Instance> instance = std::move(found->second);
        live_.erase(found);
        return instance;
    }

private:
    std::mutex mutex_;
    std::map<Interface*, std::unique_ptr<Instance>> live_;
};

}  // namespace rvx::lab
