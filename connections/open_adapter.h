#pragma once
// A DataAdapter whose port the listener opened. The last owner closes the
// port and releases the instance: normally that is the listener when the
// phone leaves, but a product still working through an AdapterLease keeps the
// object alive until it lets go.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "connections/companion_calls.h"

namespace rvx {

class OpenAdapter {
public:
    OpenAdapter(CompanionCalls& companions, DataAdapter* adapter) : companions_(companions), adapter_(adapter) {}
    ~OpenAdapter();  // ClosePort, then ReleaseDataAdapter, unless forgotten
    OpenAdapter(const OpenAdapter&) = delete;
    OpenAdapter& operator=(const OpenAdapter&) = delete;

    DataAdapter* Get() const { return adapter_; }
    // Runs f(DataAdapter&) with this adapter's own lock held: a serial link
    // serves one request at a time, so two host operations on one phone must
    // not interleave inside it. f makes one companion call and never calls
    // the host.
    template <class F>
    decltype(auto) Call(F&& f) const {
        std::lock_guard<std::mutex> guard(callLock_);
        return std::forward<F>(f)(*adapter_);
    }
    // Leave the instance to the companion: at unload the module makes no
    // more companion calls.
    void Forget() { forgotten_ = true; }

private:
    CompanionCalls& companions_;
    DataAdapter* adapter_;
    std::atomic<bool> forgotten_{false};
    mutable std::mutex callLock_;
};

// A connection's adapter and device name, kept usable for as long as the
// lease lives even if the phone leaves meanwhile.
struct AdapterLease {
    std::shared_ptr<OpenAdapter> adapter;
    std::wstring deviceName;

    explicit operator bool() const { return adapter != nullptr && adapter->Get() != nullptr; }
    DataAdapter* Get() const { return adapter ? adapter->Get() : nullptr; }
    // OpenAdapter::Call on the leased adapter; check the lease first.
    template <class F>
    decltype(auto) Call(F&& f) const {
        return adapter->Call(std::forward<F>(f));
    }
};

}  // namespace rvx
