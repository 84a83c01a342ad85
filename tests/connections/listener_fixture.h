#pragma once
// A listener over the fake bench on a fast module clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "connections/connection_registry.h"
#include "connections/phone_connected_listener.h"
#include "fake_lab.h"
#include "tests/support/wait_until.h"

namespace rvx::test {

constexpr double kFastClock = 100;

// Polls until `done` holds; false when `moduleMs` pass first.
inline bool Eventually(const std::function<bool()>& done, std::int64_t moduleMs = 120000) {
    return platform::test::WaitUntil(done, moduleMs);
}

// Everything the listener keeps, for before/after comparisons.
struct RegistryPicture {
    std::vector<ConnectedPhone> phones;
    std::vector<std::string> adapterIds;
    int known = 0;
    std::vector<std::wstring> deviceNames;

    explicit RegistryPicture(const ConnectionRegistry& r)
        : phones(r.ConnectedPhones()), adapterIds(r.AdapterIds()), known(r.KnownPhoneCount()) {
        for (std::wstring_view id : ConnectionIds()) deviceNames.push_back(r.GetDeviceName(std::wstring(id)));
    }
    bool operator==(const RegistryPicture& o) const {
        return phones == o.phones && adapterIds == o.adapterIds && known == o.known && deviceNames == o.deviceNames;
    }
};

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClockFactor(kFastClock); }
    void TearDown() override { listener.Stop(); }

    // An arrival is counted before its alert goes out; the next scan comes
    // after both.
    bool PhonesKnown(int count) {
        return Eventually([&] { return registry.KnownPhoneCount() == count; }) && CyclesPass(1);
    }
    // Lets a few whole cycles pass, each with its arrival or departure done.
    bool CyclesPass(int cycles = 3) {
        int target = lab.scans + cycles;
        return Eventually([&] { return lab.scans >= target; });
    }
    void StartWithPhones(std::initializer_list<const wchar_t*> ports) {
        for (const wchar_t* port : ports) lab.Plug(port);
        ASSERT_TRUE(listener.Start());
        ASSERT_TRUE(PhonesKnown(static_cast<int>(ports.size())));
    }

    FakeLab lab;
    ConnectionRegistry registry;
    AlertRecorder alerts;
    std::atomic<IConnectionAlert*> sink{&alerts};
    CPhoneConnectedListener listener{registry, lab, [this] { return sink.load(); }};
};

}  // namespace rvx::test
