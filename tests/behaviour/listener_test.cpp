// Phones arriving and leaving, seen through the exports.
#include <atomic>
#include <chrono>
#include <ostream>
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
    hostobj::HostPhoneInformation info;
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

// A host that reads the phone from inside its arrival alert finds it.
TEST_F(ListenerTest, APhoneIsServedFromInsideItsArrivalAlert) {
    auto* object = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    std::wstring modelSeen;
    platform::Signal read;
    alerts.SetHook([&](const testhost::Alert& alert) {
        if (alert.state != 1 || read.IsSet()) return;
        hostobj::HostPhoneInformation info;
        if (object->GetPhoneInfo(L"c", alert.id.c_str(), 0, &info, nullptr, nullptr, nullptr) == 0)
            modelSeen = info.PhoneModel();
        read.Set();
    });
    SetConnectionAlertInterface(&alerts);
    Arrive(1, "Orvel M10i(QH-102)");
    ASSERT_TRUE(read.WaitFor(kListenerBound));
    alerts.SetHook(nullptr);
    EXPECT_EQ(modelSeen, L"Orvel M10i(QH-102)");
    DeleteManufacturerInterface(object);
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
                hostobj::HostPhoneInformation info;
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
        hostobj::HostPhoneInformation info;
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
    hostobj::HostPhoneInformation unsupported, unreadable;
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

namespace rvx::behaviour {
namespace {

// Never the wrong phone: which phone a slot serves, seen by the host.
class IdentityTest : public LabTest {
protected:
    void TearDown() override {
        if (manufacturer_) DeleteManufacturerInterface(manufacturer_);
        LabTest::TearDown();
    }
    CPelmManufacturer& Manufacturer() {
        if (!manufacturer_) manufacturer_ = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
        return *manufacturer_;
    }
    int Info(const wchar_t* connection, hostobj::HostPhoneInformation& info) {
        return Manufacturer().GetPhoneInfo(L"c", connection, 0, &info, nullptr, nullptr, nullptr);
    }
    // The IMEI the host reads on the slot; empty when the read fails.
    std::string ImeiOn(const wchar_t* connection) {
        hostobj::HostPhoneInformation info;
        return Info(connection, info) == 0 ? platform::WideToUtf8(info.Imei()) : std::string();
    }
    // The states GetConnections reports, in slot order.
    std::vector<int> ConnectionStates() {
        testhost::ConnectionListRecorder list;
        EXPECT_EQ(Manufacturer().GetConnections(L"c", &list, nullptr), 0);
        std::vector<int> states;
        for (const auto& connection : list.Connections().Items()) states.push_back(connection.state);
        return states;
    }
    // Lets the listener read the port mapping a few more times.
    void MappingReadsPass(int reads = 3) {
        int target = phone_lab::CallCount("GetMapingList") + reads;
        ASSERT_TRUE(WaitUntil([&] { return phone_lab::CallCount("GetMapingList") >= target; }));
    }
    static int KnownPhones() { return ModuleRuntime::Instance().Connections().KnownPhoneCount(); }
    struct SeenAlert {
        std::wstring id;
        int state;
        bool operator==(const SeenAlert& o) const { return id == o.id && state == o.state; }
        friend std::ostream& operator<<(std::ostream& out, const SeenAlert& a) {
            return out << platform::WideToUtf8(a.id) << " state " << a.state;
        }
    };
    std::vector<SeenAlert> SeenAlerts() const {
        std::vector<SeenAlert> seen;
        for (const testhost::Alert& alert : alerts.Alerts().Items()) seen.push_back({alert.id, alert.state});
        return seen;
    }

private:
    CPelmManufacturer* manufacturer_ = nullptr;
};

// A phone detected before its serial port is mapped never takes a known
// phone's port: it is announced once its own port shows.
TEST_F(IdentityTest, APhoneDetectedBeforeItsPortIsMappedWaitsForItsOwnPort) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    phone_lab::Phone second = phone_lab::AddPhone(2, "C21-1(QH-103)").Set("mapped", 0).Attach();
    MappingReadsPass();
    EXPECT_EQ(alerts.Alerts().Count(), 1u) << "announced on another phone's port";
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);

    second.Set("mapped", 1);
    testhost::Alert alert = WaitForAlert(2);
    WaitUntilRecorded(alert.id);
    EXPECT_EQ(alert.id, L"USB 66");
    EXPECT_EQ(platform::WideToUtf8(alert.name), second.Get("port_name"));
    EXPECT_EQ(ImeiOn(L"USB 66"), second.Get("imei"));
    EXPECT_EQ(ImeiOn(L"USB 65"), phone_lab::Phone(1).Get("imei"));
    EXPECT_EQ(second.Get("connection"), "USB 66");
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 2);
}

// Mapped but not counted, on a lower port: a serial device of another make.
// Its link does not answer as a phone, so the phone beside it is taken.
TEST_F(IdentityTest, ASerialDeviceOfAnotherMakeOnALowerPortIsNotTaken) {
    phone_lab::Phone foreign =
        phone_lab::AddPhone(1, "Orvel M10(QH-101)").Set("usb_name", "Foreign Modem").Set("data_link", 0).Attach();
    SetConnectionAlertInterface(&alerts);
    phone_lab::Phone phone(2);
    testhost::Alert alert = Arrive(2, "C21-1(QH-103)");
    EXPECT_EQ(alert.id, L"USB 65");
    EXPECT_EQ(platform::WideToUtf8(alert.name), phone.Get("port_name"));
    EXPECT_EQ(ImeiOn(L"USB 65"), phone.Get("imei"));
    EXPECT_EQ(foreign.Get("connection"), "");
    EXPECT_GE(phone_lab::CallCount("ClosePort", 1), 1) << "the device's port was closed again";
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

// A read that briefly lacks a phone's port marks nothing for good: only the
// phones that really left are let go.
TEST_F(IdentityTest, APortMissingFromSomeReadsLeavesItsPhoneConnected) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    Arrive(2);
    Arrive(3);
    phone_lab::Phone(2).Set("mapped", 0);
    phone_lab::Phone(1).Detach();
    MappingReadsPass();
    phone_lab::Phone(2).Set("mapped", 1);
    phone_lab::Phone(3).Detach();
    ASSERT_TRUE(WaitUntil([] { return KnownPhones() == 1; }));
    ASSERT_TRUE(alerts.WaitForAlerts(5, kListenerBound));
    std::vector<SeenAlert> seen = SeenAlerts();
    std::vector<SeenAlert> left(seen.begin() + 3, seen.end());
    EXPECT_EQ(left, (std::vector<SeenAlert>{{L"USB 65", 0}, {L"USB 67", 0}}));
    EXPECT_EQ(ConnectionStates(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));  // alerts the sink too
    EXPECT_EQ(ImeiOn(L"USB 66"), phone_lab::Phone(2).Get("imei"));
    EXPECT_EQ(phone_lab::Phone(2).Get("connection"), "USB 66");
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
}

// A phone leaving while the port mapping cannot be read: a failed read
// changes nothing; a read that answers with no port at all is a read, and
// each phone's link tells whether it is still there.
struct FailedReadCase {
    const char* name;
    int result;
    bool leavesDuringTheFault;
};

std::ostream& operator<<(std::ostream& out, const FailedReadCase& c) { return out << c.name; }

class DepartureDuringAFailedReadTest : public IdentityTest, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(DepartureDuringAFailedReadTest, OnlyThePhoneThatLeftGoes) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    Arrive(2);
    Arrive(3);
    phone_lab::InjectFault("GetMapingList", GetParam().result, PHONE_LAB_ALWAYS);
    phone_lab::Phone(2).Detach();
    if (GetParam().leavesDuringTheFault) {
        ASSERT_TRUE(WaitUntil([] { return KnownPhones() == 2; }));
    } else {
        MappingReadsPass();
        EXPECT_EQ(KnownPhones(), 3);
        EXPECT_EQ(alerts.Alerts().Count(), 3u) << "a failed read let a phone go";
    }
    PhoneLab_ClearFaults();
    ASSERT_TRUE(WaitUntil([] { return KnownPhones() == 2; }));
    ASSERT_TRUE(alerts.WaitForAlerts(4, kListenerBound));
    EXPECT_EQ(SeenAlerts().back(), (SeenAlert{L"USB 66", 0}));
    EXPECT_EQ(alerts.Alerts().Count(), 4u);
    EXPECT_EQ(ConnectionStates(), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));  // alerts the sink too
    EXPECT_EQ(ImeiOn(L"USB 65"), phone_lab::Phone(1).Get("imei"));
    EXPECT_EQ(ImeiOn(L"USB 67"), phone_lab::Phone(3).Get("imei"));
}

INSTANTIATE_TEST_SUITE_P(EachKindOfRead, DepartureDuringAFailedReadTest,
                         ::testing::Values(FailedReadCase{"Fails", 5, false},
                                           FailedReadCase{"AnswersWithNoPort", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unplugged and plugged back within one listener cycle: the count never
// changes but the phone's link is lost. The first operation finds it dead;
// the listener lets the phone go and it arrives afresh, so the slot works
// again and the host sees a departure and an arrival, never a dead slot.
struct ReplugCase {
    const char* name;
    std::uint32_t awayMs;
    bool duringAPause;  // pulled and replugged while an update keeps the listener paused
    bool realClock;
};

std::ostream& operator<<(std::ostream& out, const ReplugCase& c) { return out << c.name; }

class QuickReplugTest : public IdentityTest, public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(QuickReplugTest, TheSlotWorksAgainAfterADepartureAndAnArrival) {
    SetConnectionAlertInterface(&alerts);
    testhost::Alert arrival = Arrive(1);
    const ReplugCase& replug = GetParam();
    if (replug.realClock) phone_lab::SetSharedClockFactor(1);
    ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
    if (replug.duringAPause) registry.RaiseListenerPause();
    phone_lab::Phone(1).Detach();
    platform::SleepMs(replug.awayMs);
    phone_lab::Phone(1).Attach();
    if (replug.duringAPause) registry.LowerListenerPause();

    hostobj::HostPhoneInformation info;
    ASSERT_TRUE(WaitUntil([&] { return Info(L"USB 65", info) == 0; })) << "the slot stays dead";
    EXPECT_EQ(platform::WideToUtf8(info.Imei()), phone_lab::Phone(1).Get("imei"));
    // The phone is recorded before its arrival alert goes out, so the slot
    // can answer a moment before the host hears of it.
    EXPECT_TRUE(alerts.WaitForAlerts(3, kListenerBound));
    EXPECT_EQ(SeenAlerts(), (std::vector<SeenAlert>{{L"USB 65", 1}, {L"USB 65", 0}, {L"USB 65", 1}}));
    EXPECT_EQ(alerts.Alerts().Items().back().name, arrival.name);
    EXPECT_EQ(KnownPhones(), 1);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachReplug, QuickReplugTest,
                         ::testing::Values(ReplugCase{"Away50ms", 50, false, false},
                                           ReplugCase{"Away700ms", 700, false, false},
                                           ReplugCase{"DuringAPause", 50, true, false},
                                           ReplugCase{"Away50msOnTheRealClock", 50, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One phone out, another in between two scans: the count never changes, so
// nothing is seen until an operation on the first phone's slot fails; then
// the first phone leaves and the second arrives.
TEST_F(IdentityTest, APhoneSwappedForAnotherBetweenTwoScansIsSeenOnceItsSlotFails) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    phone_lab::Phone second = phone_lab::AddPhone(2, "C21-1(QH-103)");
    phone_lab::Phone(1).Detach();
    second.Attach();
    ASSERT_TRUE(WaitUntil([&] { return ImeiOn(L"USB 65") == second.Get("imei"); }));
    EXPECT_EQ(SeenAlerts(), (std::vector<SeenAlert>{{L"USB 65", 1}, {L"USB 65", 0}, {L"USB 65", 1}}));
    EXPECT_EQ(platform::WideToUtf8(alerts.Alerts().Items().back().name), second.Get("port_name"));
    EXPECT_EQ(KnownPhones(), 1);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
}

// One failed read on a live link (here an injected fault) is no departure.
TEST_F(IdentityTest, OneFailedModelReadOnALiveLinkIsNoDeparture) {
    SetConnectionAlertInterface(&alerts);
    Arrive(1);
    phone_lab::InjectFault("GetModelName", 5, PHONE_LAB_ONCE, 1);
    hostobj::HostPhoneInformation info;
    EXPECT_EQ(Info(L"USB 65", info), 302);
    int reads = phone_lab::CallCount("GetModelName", 1);
    int scans = phone_lab::CallCount("GetDeviceList");
    ASSERT_TRUE(WaitUntil([&] { return phone_lab::CallCount("GetDeviceList") >= scans + 3; }));
    EXPECT_EQ(phone_lab::CallCount("GetModelName", 1), reads + 1) << "the listener checks the link once";
    EXPECT_EQ(Info(L"USB 65", info), 0);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
}

}  // namespace
}  // namespace rvx::behaviour
