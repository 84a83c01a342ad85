// Phones arriving and leaving, seen through the exports.
#include <atomic>
#include <chrono>
#include <thread>

#include "connections/connection_registry.h"
#include "module/core/manufacturer.h"
#include "module/core/product_factory.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::behaviour {
namespace {

using ListenerTest = LabTest;

TEST_F(ListenerTest, NoDetectionDuringTheFirstTenSeconds) {
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    std::int64_t start = platform::NowMs();
    SetConnectionAlertInterface(&alerts);
    // Seen no earlier than it happened: a scan inside the first ten seconds
    // shows up as a first scan before them.
    ASSERT_TRUE(WaitUntil([] { return phone_lab::CallCount("GetDeviceList") > 0; }));
    EXPECT_GE(platform::NowMs() - start, 10000) << "the first scan came early";
    WaitForAlert(1);
    EXPECT_GE(alerts.Alerts().Items()[0].timeMs - start, 10000);
}

TEST_F(ListenerTest, APhoneOnAnEmptySystemBecomesUsb65) {
    SetConnectionAlertInterface(&alerts);
    phone_lab::Phone phone = phone_lab::AddPhone(1, "Orvel M10i(QH-102)");
    phone.Attach();
    testhost::Alert alert = WaitForAlert(1);
    EXPECT_EQ(alert.text, L"Not yet");
    EXPECT_EQ(alert.id, L"USB 65");
    EXPECT_EQ(alert.state, 1);
    EXPECT_EQ(platform::WideToUtf8(alert.name), phone.Get("port_name"));
    EXPECT_EQ(phone.Get("connection"), "USB 65");
    WaitUntilRecorded(alert.id);

    auto* object = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    testhost::ConnectionListRecorder list;
    ASSERT_EQ(object->GetConnections(L"c", &list, nullptr), 0);
    auto connections = list.Connections().Items();
    EXPECT_EQ(connections[0].state, 1);
    EXPECT_EQ(connections[0].name, alert.name);
    for (std::size_t i = 1; i < connections.size(); ++i) EXPECT_EQ(connections[i].state, 0);

    // The model name is read through the phone's adapter, also for the
    // phone information when no product serves it yet.
    EXPECT_EQ(ModuleRuntime::Instance().Factory().ReadModelName(L"USB 65"), L"Orvel M10i(QH-102)");
    testhost::HostPhoneInformation info;
    object->GetPhoneInfo(L"c", L"USB 65", 0, &info, nullptr, nullptr, nullptr);
    EXPECT_STREQ(info.GetPhoneModel(), L"Orvel M10i(QH-102)");
    DeleteManufacturerInterface(object);
}

TEST_F(ListenerTest, FreedSlotsAreReusedLowestFirst) {
    SetConnectionAlertInterface(&alerts);
    EXPECT_EQ(Arrive(1).id, L"USB 65");
    EXPECT_EQ(Arrive(2).id, L"USB 66");

    phone_lab::Phone(1).Detach();
    testhost::Alert gone = WaitForAlert(3);
    EXPECT_EQ(gone.id, L"USB 65");
    EXPECT_EQ(gone.state, 0);
    EXPECT_EQ(gone.name, L"");

    EXPECT_EQ(Arrive(3).id, L"USB 65");
    EXPECT_EQ(Arrive(4).id, L"USB 67");
    EXPECT_EQ(ModuleRuntime::Instance().Connections().KnownPhoneCount(), 3);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 3);
}

TEST_F(ListenerTest, AFailedPortOpeningIsRetriedNextCycle) {
    SetConnectionAlertInterface(&alerts);
    phone_lab::InjectFault("OpenPort", 1, PHONE_LAB_ONCE);
    testhost::Alert alert = Arrive(1);
    EXPECT_EQ(alert.id, L"USB 65");
    EXPECT_EQ(phone_lab::CallCount("OpenPort"), 2);
    EXPECT_EQ(phone_lab::CallCount("CreateDataAdapter"), 2);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);  // the first instance was released
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

TEST_F(ListenerTest, NothingIsDetectedWhileTheListenerIsPaused) {
    SetConnectionAlertInterface(&alerts);
    EXPECT_EQ(Arrive(1).id, L"USB 65");
    ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
    // A cycle that looked at the pause just before it was raised may still
    // scan once; its scan fails, so it cannot see the phone added below.
    phone_lab::InjectFault("GetDeviceList", 1, PHONE_LAB_ALWAYS);
    registry.RaiseListenerPause();
    int calls = phone_lab::CallCount("GetDeviceList");
    phone_lab::AddPhone(2, "C21-1(QH-103)").Attach();
    platform::SleepMs(25000);  // the time watched: two and a half paused cycles
    EXPECT_LE(phone_lab::CallCount("GetDeviceList"), calls + 1);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
    PhoneLab_ClearFaults();
    registry.LowerListenerPause();
    EXPECT_EQ(WaitForAlert(2).id, L"USB 66");
}

TEST_F(ListenerTest, CompanionFaultsLeaveTheRegistriesUnchanged) {
    SetConnectionAlertInterface(&alerts);
    phone_lab::InjectFault("GetMapingList", 0, PHONE_LAB_ALWAYS);  // answers, but maps nothing
    phone_lab::AddPhone(1, "X21-0(QH-104)").Attach();
    platform::SleepMs(20000);
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
    EXPECT_FALSE(ModuleRuntime::Instance().Connections().HasAdapters());
    PhoneLab_ClearFaults();
    EXPECT_EQ(WaitForAlert(1).id, L"USB 65");
}

TEST_F(ListenerTest, HostThreadsReadWhilePhonesComeAndGo) {
    SetConnectionAlertInterface(&alerts);
    auto* object = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done) {
                testhost::ConnectionListRecorder list;
                object->GetConnections(L"c", &list, nullptr);
                testhost::HostPhoneInformation info;
                object->GetPhoneInfo(L"c", L"USB 65", 0, &info, nullptr, nullptr, nullptr);
                ModuleRuntime::Instance().Factory().ReadModelName(L"USB 66");
            }
        });
    // The readers' GetConnections alert the sink too: follow the count instead.
    ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
    auto waitForCount = [&](int count) {
        EXPECT_TRUE(WaitUntil([&] { return registry.KnownPhoneCount() == count; })) << "count " << count;
    };
    phone_lab::AddPhone(1, "Orvel M10(QH-101)");
    phone_lab::AddPhone(2, "C21-1(QH-103)");
    for (int round = 0; round < 3; ++round) {
        phone_lab::Phone(1).Attach();
        waitForCount(1);
        phone_lab::Phone(2).Attach();
        waitForCount(2);
        phone_lab::Phone(1).Detach();
        waitForCount(1);
        phone_lab::Phone(2).Detach();
        waitForCount(0);
    }
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(ModuleRuntime::Instance().Connections().KnownPhoneCount(), 0);
    DeleteManufacturerInterface(object);
}

}  // namespace
}  // namespace rvx::behaviour

namespace rvx::behaviour {
namespace {

// A normal unload lets the phones go: their links are closed and released,
// so a new load (or another program) can open the ports again.
TEST_F(ListenerTest, UnloadStopsTheListenerAndClosesThePhonesLinks) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    Arrive(2);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 2);
    ModuleRuntime::Destroy(false);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    EXPECT_EQ(phone_lab::CallCount("ClosePort"), 2);
    EXPECT_EQ(phone_lab::CallCount("ReleaseDataAdapter"), 2);
    EXPECT_EQ(alerts.Alerts().Count(), 2u) << "the phones did not leave: no alert";
    int scans = phone_lab::CallCount("GetDeviceList");
    platform::SleepMs(3000);
    EXPECT_EQ(phone_lab::CallCount("GetDeviceList"), scans);
}

// Serial ports are exclusive: phones that stayed plugged in through an
// unload are opened and served again by the next load, cycle after cycle.
TEST_F(ListenerTest, EachReloadServesThePhonesThatStayedPluggedIn) {
    constexpr int kCycles = 3;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        testhost::AlertRecorder seen;
        SetConnectionAlertInterface(&seen);
        if (cycle == 0) {
            phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
            phone_lab::AddPhone(2, "C21-1(QH-103)").Attach();
        }
        ASSERT_TRUE(seen.WaitForAlerts(2, kListenerBound));
        EXPECT_EQ(seen.Alerts().Items()[0].id, L"USB 65");
        EXPECT_EQ(seen.Alerts().Items()[1].id, L"USB 66");
        WaitUntilRecorded(L"USB 66");
        EXPECT_EQ(PhoneLab_LiveAdapterCount(), 2);

        auto* object = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
        testhost::HostPhoneInformation info;
        EXPECT_EQ(object->GetPhoneInfo(L"c", L"USB 66", 0, &info, nullptr, nullptr, nullptr), 0);
        EXPECT_STREQ(info.GetPhoneModel(), L"C21-1(QH-103)");
        DeleteManufacturerInterface(object);
        ModuleRuntime::Destroy(false);
        EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    }
    EXPECT_EQ(phone_lab::CallCount("OpenPort"), 2 * kCycles) << "no opening was refused";
}

// A host call in progress is the host's own: an unload waits for a slow
// alert handler however long it takes, then stops the listener, which closes
// the links. Only time outside the host counts against the stop bound.
TEST_F(ListenerTest, AnUnloadWaitsForAnAlertInProgressBeyondTheBound) {
    constexpr std::uint32_t kBoundRealMs = 200;
    constexpr auto kHandlerRealTime = std::chrono::milliseconds(5 * kBoundRealMs);
    ModuleRuntime::SetListenerStopBound(kBoundRealMs);
    platform::Signal entered;
    std::atomic<bool> returned{false};
    testhost::AlertRecorder slow;
    slow.SetHook([&](const testhost::Alert&) {
        entered.Set();
        std::this_thread::sleep_for(kHandlerRealTime);
        returned = true;
    });
    SetConnectionAlertInterface(&slow);
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    ASSERT_TRUE(entered.WaitFor(kListenerBound));

    platform::DebugCapture debug;
    ModuleRuntime::Destroy(false);
    ModuleRuntime::SetListenerStopBound(0);
    EXPECT_TRUE(returned) << "the unload returned while the host's handler still ran";
    EXPECT_EQ(debug.Count(L"[ServiceModule00006]The connection listener did not end in time; the module's objects "
                          L"are left in place"),
              0u);
    EXPECT_EQ(phone_lab::CallCount("ReleasePhoneDetect"), 1) << "the thread had ended";
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0) << "the phone accepted after the alert was let go too";
}

}  // namespace
}  // namespace rvx::behaviour

namespace rvx::behaviour {
namespace {

class ArrivalFaultTest : public LabTest, public ::testing::WithParamInterface<const char*> {};

// A companion call failing once during an arrival delays the phone by a
// cycle, leaves nothing behind, and the phone then arrives as usual.
TEST_P(ArrivalFaultTest, APhoneStillArrivesAfterAFailedCall) {
    SetConnectionAlertInterface(&alerts);
    phone_lab::InjectFault(GetParam(), 5, PHONE_LAB_ONCE);
    EXPECT_EQ(Arrive(1).id, L"USB 65");
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
    EXPECT_EQ(ModuleRuntime::Instance().Connections().KnownPhoneCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachArrivalCall, ArrivalFaultTest,
                         ::testing::Values("GetDeviceList", "GetMapingList", "CreateDataAdapter", "OpenPort"));

TEST_F(ListenerTest, PhonesWithoutAServedModelGetNoProductButTheirNameIsReported) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1, "Orvel S99(QH-999)");
    Arrive(2, "Orvel M10(QH-101)");
    phone_lab::InjectFault("GetModelName", 5, PHONE_LAB_ALWAYS, 2);

    auto* object = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    platform::DebugCapture debug;
    testhost::HostPhoneInformation unsupported, unreadable;
    EXPECT_EQ(object->GetPhoneInfo(L"c", L"USB 65", 0, &unsupported, nullptr, nullptr, nullptr), 302);
    EXPECT_STREQ(unsupported.GetPhoneModel(), L"Orvel S99(QH-999)");
    EXPECT_EQ(object->GetPhoneInfo(L"c", L"USB 66", 0, &unreadable, nullptr, nullptr, nullptr), 302);
    EXPECT_STREQ(unreadable.GetPhoneModel(), L"");
    EXPECT_GE(debug.Count(L"[ServiceModule00006]Get Model Name Fail"), 2u);
    EXPECT_EQ(object->GetPhoneStatus(L"c", L"USB 67", nullptr, nullptr, nullptr, nullptr), 302);
    EXPECT_GE(debug.Count(L"[ServiceModule00006]Unknown Port ID!"), 1u);
    DeleteManufacturerInterface(object);
}

}  // namespace
}  // namespace rvx::behaviour

namespace rvx::behaviour {
namespace {

// A companion call failing once while a second phone arrives or the second
// of two leaves: the right phone moves, the other one is left alone, and no
// port is handed out twice.
class SecondPhoneFaultTest : public LabTest, public ::testing::WithParamInterface<const char*> {
protected:
    void ArriveTwo() {
        SetConnectionAlertInterface(&alerts);
        Arrive(1);
        Arrive(2);
    }
    void ExpectOnlyPhoneOneConnected() {
        ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
        EXPECT_EQ(registry.KnownPhoneCount(), 1);
        EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 65"});
        EXPECT_EQ(phone_lab::Phone(1).Get("connection"), "USB 65");
    }
};

TEST_P(SecondPhoneFaultTest, TheSecondPhoneArrivesOnItsOwnPort) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    phone_lab::InjectFault(GetParam(), 5, PHONE_LAB_ONCE);
    phone_lab::Phone second = phone_lab::AddPhone(2, "C21-1(QH-103)");
    second.Attach();
    testhost::Alert alert = WaitForAlert(2);
    WaitUntilRecorded(alert.id);
    EXPECT_EQ(alert.id, L"USB 66");
    EXPECT_EQ(platform::WideToUtf8(alert.name), second.Get("port_name"));
    EXPECT_EQ(second.Get("connection"), "USB 66");
    EXPECT_EQ(phone_lab::Phone(1).Get("connection"), "USB 65");
    EXPECT_EQ(ModuleRuntime::Instance().Connections().KnownPhoneCount(), 2);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 2);
    EXPECT_EQ(alerts.Alerts().Count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EachArrivalCall, SecondPhoneFaultTest,
                         ::testing::Values("GetDeviceList", "GetMapingList", "CreateDataAdapter", "OpenPort"));

class DepartureFaultTest : public SecondPhoneFaultTest {};

TEST_P(DepartureFaultTest, OnlyThePhoneThatLeftIsDropped) {
    ArriveTwo();
    phone_lab::InjectFault(GetParam(), 5, PHONE_LAB_ONCE);
    phone_lab::Phone(2).Detach();
    testhost::Alert gone = WaitForAlert(3);
    EXPECT_EQ(gone.id, L"USB 66");
    EXPECT_EQ(gone.state, 0);
    ASSERT_TRUE(WaitUntil([] { return ModuleRuntime::Instance().Connections().KnownPhoneCount() == 1; }));
    ExpectOnlyPhoneOneConnected();
    EXPECT_EQ(alerts.Alerts().Count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(EachDepartureCall, DepartureFaultTest, ::testing::Values("GetDeviceList", "GetMapingList"));

TEST_F(ListenerTest, AGivenUpListenerStillFindsItsObjectsAlive) {
    ModuleRuntime::SetListenerStopBound(200);
    // Closing the phone's link hangs in the companion: the listener's thread
    // then outlasts the unload's wait and has to be given up.
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    phone_lab::Phone(1).Set("close_port_ms", 60000);

    ConnectionRegistry& kept = ModuleRuntime::Instance().Connections();
    platform::DebugCapture debug;
    ModuleRuntime::Destroy(false);
    ModuleRuntime::SetListenerStopBound(0);
    EXPECT_EQ(debug.Count(L"[ServiceModule00006]The connection listener did not end in time; the module's objects "
                          L"are left in place"),
              1u);

    // The thread goes on in the registry it started with: once the companion
    // answers, the link is released, after the scan that went before it.
    EXPECT_EQ(kept.KnownPhoneCount(), 0);
    EXPECT_TRUE(WaitUntil([] { return PhoneLab_LiveAdapterCount() == 0; }));
    EXPECT_EQ(phone_lab::CallCount("ReleasePhoneDetect"), 1);
}
}  // namespace
}  // namespace rvx::behaviour
