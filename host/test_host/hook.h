#pragma once
// An optional function a recorder calls during a host operation (to block or
// slow it, or to act from inside it). Settable from any thread; it runs
// outside the recorder's lock.
#include <functional>
#include <mutex>
#include <utility>

namespace rvx::testhost {

template <typename... Args>
class Hook {
public:
    void Set(std::function<void(Args...)> function) {
        std::lock_guard<std::mutex> guard(lock_);
        function_ = std::move(function);
    }
    void operator()(Args... args) const {
        std::function<void(Args...)> function;
        {
            std::lock_guard<std::mutex> guard(lock_);
            function = function_;
        }
        if (function) function(args...);
    }

private:
    mutable std::mutex lock_;
    std::function<void(Args...)> function_;
};

}  // namespace rvx::testhost
