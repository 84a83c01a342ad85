#pragma once
// A product's way to its phone: the connection's data adapter, held through
// a lease so the phone leaving meanwhile never leaves the product with a
// released adapter (its calls then simply fail). Each call holds the
// adapter's own lock; whatever the companion raises counts as a failure.
#include <string>

#include "connections/open_adapter.h"

namespace rvx {

enum class PhoneText { TypeDesignator, ProductCode, Imei, HardwareId, SoftwareVersion, SerialNumber };

struct PhoneTextRead {
    bool ok = false;
    // The buffer as the call left it, up to its first zero byte (ANSI code
    // page), also after a failure.
    std::wstring text;
};

class PhoneLink {
public:
    explicit PhoneLink(AdapterLease lease) : lease_(std::move(lease)) {}

    PhoneTextRead Read(PhoneText which) const;
    // The companion's result: 0 when the test passed.
    int SelfTestResult(int index) const;
    // 0 restarted, 202 timed out, other: failed (LastErrorText says why).
    int Restart() const;
    // The adapter's last-error text (ANSI code page), empty when unreadable.
    std::wstring LastErrorText() const;
    // The companion's result of driving output device `number`: 0 carried
    // out, 11 a headset is plugged in, else failed.
    int HardwareTest(int number) const;
    // The port mapping's device name of the connection.
    const std::wstring& DeviceName() const { return lease_.deviceName; }
    // The connection's adapter this link calls through (which slot's link it is).
    const OpenAdapter* Adapter() const { return lease_.adapter.get(); }

private:
    // One companion call under the adapter's own lock (calls into one link
    // never interleave); what it raises, or no adapter, counts as failed.
    template <class F>
    int Call(F&& call) const;

    AdapterLease lease_;
};

}  // namespace rvx
