#pragma once
// One move-only owner for every kind of Win32 handle. A traits type names
// the handle type, its empty value, what counts as valid and how to close it.
#include <windows.h>

#include <memory>
#include <utility>

namespace rvx::platform::win32 {

template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type get() const { return handle_; }
    explicit operator bool() const { return Traits::IsValid(handle_); }
    Type release() { return std::exchange(handle_, Traits::Empty()); }
    void reset(Type handle = Traits::Empty()) {
        if (Traits::IsValid(handle_)) Traits::Close(handle_);
        handle_ = handle;
    }
    // For calls that hand a new handle back through an out parameter.
    Type* put() {
        reset();
        return &handle_;
    }

private:
    Type handle_ = Traits::Empty();
};

// Kernel objects: events, threads, files (either null or INVALID_HANDLE_VALUE when none).
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { ::CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// Directory searches from FindFirstFileW.
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { ::FindClose(handle); }
};
using FindHandle = UniqueHandle<FindHandleTraits>;

// Blocks the system allocated for the caller with LocalAlloc (FormatMessageW).
struct LocalFreeDeleter {
    void operator()(void* block) const { ::LocalFree(block); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreeDeleter>;

}  // namespace rvx::platform::win32
