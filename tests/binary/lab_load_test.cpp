// The built module loaded from a folder of its own, as a host loads it, with
// the phone lab behind its companion libraries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/test_host/test_host.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/binary/deployed_module.h"

namespace {

using rvx::platform::SharedLibrary;
namespace platform = rvx::platform;
using rvx::binarytest::kCreateManufacturerInterface;
using rvx::binarytest::kCreateManufacturerInterfaceExt;
using rvx::binarytest::kDeleteManufacturerInterface;
using rvx::binarytest::kDeleteManufacturerInterfaceExt;
using rvx::binarytest::kSetConnectionAlertInterface;

constexpr double kFastClock = 100;

// A deployment folder with a copy of the module and a settings file that
// speeds its clock up.
class DeployedModule : public rvx::binarytest::ModuleCopyTest {
protected:
    void SetUp() override {
        ModuleCopyTest::SetUp();
        WriteSettings("");
        phone_lab::Reset();
        platform::SetClockFactor(kFastClock);
    }
    void TearDown() override { platform::SetClockFactor(1); }

    // The settings file: the fast clock and `more`.
    void WriteSettings(const std::string& more) {
        folder_.Write(L"service_module.cfg",
                      "test_clock_factor = " + std::to_string(static_cast<int>(kFastClock)) + "\n" + more);
    }
};

double RealSecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(DeployedModule, SeesALabPhoneArriveAsUsb65AndUnloadsPromptly) {
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    SharedLibrary module = Load();
    ASSERT_TRUE(module.IsLoaded());
    auto setAlert = Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface);
    ASSERT_NE(setAlert, nullptr);

    rvx::testhost::AlertRecorder alerts;
    EXPECT_EQ(setAlert(&alerts), &alerts);
    ASSERT_TRUE(alerts.WaitForAlerts(1, 120000));
    auto alert = alerts.Alerts().Items()[0];
    EXPECT_EQ(alert.id, L"USB 65");
    EXPECT_EQ(alert.state, 1);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);

    double seconds = RealSecondsOf([&] { EXPECT_TRUE(module.Unload()); });
    EXPECT_LT(seconds, 5.0);
    // The listener closed the phone's link before the module went.
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    EXPECT_EQ(phone_lab::CallCount("ClosePort"), 1);
}

TEST_F(DeployedModule, TwentyLoadUnloadCyclesWithTheListenerRunning) {
    phone_lab::AddPhone(1, "C21-1(QH-103)").Attach();
    for (int cycle = 0; cycle < 20; ++cycle) {
        SharedLibrary module = Load();
        ASSERT_TRUE(module.IsLoaded()) << "cycle " << cycle;
        rvx::testhost::AlertRecorder alerts;
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts);
        // Unload mid-wait on even cycles, after the phone was seen on odd ones.
        if (cycle % 2) {
            EXPECT_TRUE(alerts.WaitForAlerts(1, 120000)) << "cycle " << cycle;
        }
        double seconds = RealSecondsOf([&] { EXPECT_TRUE(module.Unload()); });
        EXPECT_LT(seconds, 5.0) << "cycle " << cycle;
    }
    // Each load that saw the phone closed its link at unload, so the next
    // one could open the port again.
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
}

// The deployment's debug log file: each load appends the module's own lines
// to what the file holds, and each unload closes it.
TEST_F(DeployedModule, AppendsItsDebugLinesToTheLogFileItsSettingsName) {
    WriteSettings("debug_log_file = module.log\n");
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    const std::wstring log = folder_ / L"module.log";
    for (std::size_t load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        SharedLibrary module = Load();
        ASSERT_TRUE(module.IsLoaded());
        rvx::testhost::AlertRecorder alerts;
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts);
        ASSERT_TRUE(alerts.WaitForAlerts(1, 120000));
        EXPECT_TRUE(module.Unload());
        const std::string line = "[ServiceModule00006]ConnectionManager Device " +
                                 platform::WideToUtf8(alerts.Alerts().Items()[0].name) + " Connected\r\n";
        std::string text = platform::test::ReadBytes(log);
        std::size_t found = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++found;
        EXPECT_EQ(found, load) << text;
    }
    EXPECT_TRUE(platform::RemoveFile(log)) << "closed at unload: Windows deletes no open file";
}

// Serial ports are exclusive: phones that stay plugged in through unloads
// are opened and served by every new load.
TEST_F(DeployedModule, EveryReloadServesThePhonesThatStayedPluggedIn) {
    constexpr int kCycles = 5;
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    phone_lab::AddPhone(2, "C21-1(QH-103)").Attach();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        SharedLibrary module = Load();
        ASSERT_TRUE(module.IsLoaded());
        rvx::testhost::AlertRecorder alerts;
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts);
        ASSERT_TRUE(alerts.WaitForAlerts(2, 120000));
        EXPECT_EQ(alerts.Alerts().Items()[0].id, L"USB 65");
        EXPECT_EQ(alerts.Alerts().Items()[1].id, L"USB 66");
        EXPECT_EQ(PhoneLab_LiveAdapterCount(), 2);

        rvx::testhost::TestHostCallback host;
        IPelmManufacturer* object = Export<CreateManufacturerInterfaceFn>(module, kCreateManufacturerInterface)(&host);
        ASSERT_NE(object, nullptr);
        // The second phone's record follows its alert.
        int result = -1;
        for (int tries = 0; tries < 100 && result != 0; ++tries) {
            rvx::hostobj::HostPhoneInformation info;
            result = object->GetPhoneInfo(L"c", L"USB 66", 0, &info, nullptr, nullptr, nullptr);
            if (result == 0) {
                EXPECT_STREQ(info.GetPhoneModel(), L"C21-1(QH-103)");
            }
            if (result != 0) platform::SleepMs(100);
        }
        EXPECT_EQ(result, 0);
        Export<DeleteManufacturerInterfaceFn>(module, kDeleteManufacturerInterface)(object);
        EXPECT_TRUE(module.Unload());
        EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    }
    EXPECT_EQ(phone_lab::CallCount("OpenPort"), 2 * kCycles) << "no opening was refused";
}

// A host alert handler that blocks longer than the listener's stop bound
// while the host unloads: the unload waits for the handler to return, then
// stops the listener, and no thread is left in the module's code.
TEST_F(DeployedModule, AnUnloadWaitsForASlowAlertHandler) {
    constexpr int kBoundRealMs = 200;
    WriteSettings("test_listener_stop_bound_ms = " + std::to_string(kBoundRealMs) + "\n");
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    SharedLibrary module = Load();
    ASSERT_TRUE(module.IsLoaded());
    platform::Signal entered;
    std::atomic<bool> returned{false};
    rvx::testhost::AlertRecorder slow;
    slow.SetHook([&](const rvx::testhost::Alert&) {
        entered.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * kBoundRealMs));
        returned = true;
    });
    Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&slow);
    ASSERT_TRUE(entered.WaitFor(120000));

    EXPECT_TRUE(module.Unload());
    EXPECT_TRUE(returned) << "the unload returned while the handler still ran";
    EXPECT_EQ(phone_lab::CallCount("ReleasePhoneDetect"), 1) << "the listener's thread had ended";
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kBoundRealMs));  // a stray thread would crash by now
}

// The built module reads the manual test definitions from its own folder
// and runs the first test with a lab phone; its result file goes beside
// this program and is gone afterwards.
TEST_F(DeployedModule, ManualTestDefinitionsComeFromTheModulesFolder) {
    const std::string definitions = "<xml><test name=\"Speaker test\"/><!-- deployed --></xml>";
    folder_.Write(L"ManualTestDefinitions.xml", definitions);
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    {
        SharedLibrary module = Load();
        ASSERT_TRUE(module.IsLoaded());
        rvx::testhost::AlertRecorder alerts;
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts);
        ASSERT_TRUE(alerts.WaitForAlerts(1, 120000));
        rvx::testhost::TestHostCallback host;
        host.SetDefaultAnswer(rvx::testhost::UserAnswer{0, 5, {}});
        IPelmManufacturerExt* ext =
            Export<CreateManufacturerInterfaceExtFn>(module, kCreateManufacturerInterfaceExt)(&host);
        ASSERT_NE(ext, nullptr);
        rvx::hostobj::HostBinary given, result;
        EXPECT_EQ(ext->GetManualTestDefinitions(nullptr, nullptr, L"USB 65", nullptr, &given, nullptr), 0);
        EXPECT_EQ(given.BytesAsString(), definitions);
        EXPECT_EQ(ext->RunManualHardwareTest(nullptr, L"c", L"USB 65", &given, &result, nullptr), 0);
        EXPECT_NE(result.BytesAsString().find("<result>passed</result>"), std::string::npos) << result.BytesAsString();
        ASSERT_EQ(host.Requests().Count(), 1u);
        EXPECT_EQ(host.Requests().Items()[0].message, L"Are you hearing clear voice from the speaker?");
        EXPECT_FALSE(platform::FileExists(platform::HostExecutableFolder() + L"ManualTestResult.xml"));
        Export<DeleteManufacturerInterfaceExtFn>(module, kDeleteManufacturerInterfaceExt)(ext);
        EXPECT_TRUE(module.Unload());
    }
}

}  // namespace
