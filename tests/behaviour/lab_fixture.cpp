#include "tests/behaviour/lab_fixture.h"

#include <algorithm>

#include "connections/connection_registry.h"
#include "tests/support/wait_until.h"

namespace rvx::behaviour {
namespace {

// One real millisecond on kInitialWaitClock.
constexpr std::uint32_t kInitialWaitPollMs = 1000;

}  // namespace

testhost::Alert LabTest::WaitForAlert(std::size_t count) {
    EXPECT_TRUE(alerts.WaitForAlerts(count, kListenerBound)) << "alert " << count << " did not come";
    auto items = alerts.Alerts().Items();
    // `count` is 1-based: 3 returns items[2]. A timeout is only a non-fatal failure, so the size
    // check keeps a short list from being indexed.
    return items.size() >= count ? items[count - 1] : testhost::Alert{};
}

void LabTest::StartListening() {
    const int scansBefore = phone_lab::CallCount("GetDeviceList");
    phone_lab::SetSharedClockFactor(kInitialWaitClock);
    SetConnectionAlertInterface(&alerts);
    // The first scan ends the initial wait. Not a check: a listener slower to
    // get there only looks later, on the usual clock.
    (void)platform::test::WaitUntil([&] { return phone_lab::CallCount("GetDeviceList") > scansBefore; }, kListenerBound,
                                    kInitialWaitPollMs);
    phone_lab::SetSharedClockFactor(kFastClock);
}

bool LabTest::WaitUntil(const std::function<bool()>& done) { return platform::test::WaitUntil(done, kListenerBound); }

testhost::Alert LabTest::Arrive(int number, const std::string& model) {
    // Counted before attaching, so an alert that comes at once is still number before + 1.
    std::size_t before = alerts.Alerts().Count();
    phone_lab::AddPhone(number, model).Attach();
    testhost::Alert alert = WaitForAlert(before + 1);
    WaitUntilRecorded(alert.id);
    return alert;
}

void LabTest::WaitUntilRecorded(const std::wstring& connectionId) {
    // The departure alert comes before the slot is marked disconnected; an
    // arrival is recorded before its alert.
    ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
    std::string id = platform::WideToAnsi(connectionId);
    EXPECT_TRUE(WaitUntil([&] {
        // Fetched afresh on each poll, since the listener may record the id between polls.
        auto ids = registry.AdapterIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    })) << id
        << " was not recorded";
}

}  // namespace rvx::behaviour
