// The built module loaded from a folder of its own, as a host loads it, with
// the phone lab behind its companion libraries.
#include <gtest/gtest.h>

#include <chrono>

#include "host/test_host/test_host.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/binary/deployed_module.h"

namespace {

using rvx::platform::SharedLibrary;
namespace platform = rvx::platform;
using rvx::binarytest::kCreateManufacturerInterfaceExt;
using rvx::binarytest::kDeleteManufacturerInterfaceExt;
using rvx::binarytest::kSetConnectionAlertInterface;

constexpr double kFastClock = 100;

// A deployment folder with a copy of the module and a settings file that
// speeds its clock up.
class DeployedModule : public rvx::binarytest::ModuleCopyTest {
protected:
    void SetUp() override {
        ModuleCopyTest::SetUp();
        folder_.Write(L"service_module.cfg",
                      "test_clock_factor = " + std::to_string(static_cast<int>(kFastClock)) + "\n");
        phone_lab::Reset();
        platform::SetClockFactor(kFastClock);
    }
    void TearDown() override { platform::SetClockFactor(1); }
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
    // The unload makes no companion call: the phone's link stays open.
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
    EXPECT_EQ(phone_lab::CallCount("ClosePort"), 0);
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
    // Each load that saw the phone left its link open at unload.
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 10);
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
        IPelmManufacturerExt* ext = Export<CreateManufacturerInterfaceExtFn>(module, kCreateManufacturerInterfaceExt)(&host);
        ASSERT_NE(ext, nullptr);
        rvx::testhost::HostBinary given, result;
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
