#pragma once
// A DataAdapter whose port the listener opened. The last owner closes the
// port and releases the instance: normally that is the listener when the
// phone leaves, but a product still working through an AdapterLease keeps the
// object alive until it lets go.
#include <atomic>
#include <memory>
#include <string>

#include "connections/companion_calls.h"

namespace rvx {

class OpenAdapter {
public:
    OpenAdapter(CompanionCalls& companions, DataAdapter* adapter) : companions_(companions), adapter_(adapter) {}
    ~OpenAdapter();  // ClosePort, then ReleaseDataAdapter, unless forgotten
    OpenAdapter(const OpenAdapter&) = delete;
    OpenAdapter& operator=(const OpenAdapter&) = delete;

    DataAdapter* Get() const { return adapter_; }
    // Leave the instance to the companion: at unload the module makes no
    // more companion calls.
    void Forget() { forgotten_ = true; }

private:
    CompanionCalls& companions_;
    DataAdapter* adapter_;
    std::atomic<bool> forgotten_{false};
};

// A connection's adapter and device name, kept usable for as long as the
// lease lives even if the phone leaves meanwhile.
struct AdapterLease {
    std::shared_ptr<OpenAdapter> adapter;
    std::wstring deviceName;

    explicit operator bool() const { return adapter != nullptr; }
    DataAdapter* Get() const { return adapter ? adapter->Get() : nullptr; }
};

}  // namespace rvx
