#pragma once
// A singleton that is never destroyed, so static objects that go after it
// (at unload or process exit) may still use it. Its storage is the binary's
// own, so unloading a library leaves nothing behind on the heap.
#include <new>
#include <utility>

namespace rvx::platform {

template <typename T>
class NoDestructor {
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    T* operator->() { return &**this; }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace rvx::platform
