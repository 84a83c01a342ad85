// The built module loaded from a folder of its own, as a host loads it, with
// the phone lab behind its companion libraries.
#include <gtest/gtest.h>

#include <chrono>

#include "host/test_host/test_host.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "rvx/exports.h"

namespace {

using rvx::platform::SharedLibrary;
namespace platform = rvx::platform;

constexpr double kFastClock = 100;

// A deployment folder with a copy of the module and a settings file that
// speeds its clock up; the companions come from bin/, where this program is.
class DeployedModule : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = platform::HostExecutableFolder() + L"deployed_" + platform::Utf8ToWide(test->name());
        ASSERT_TRUE(platform::CreateDirectory(folder_));
        folder_ = platform::WithTrailingSeparator(folder_);
        std::vector<char> module;
        ASSERT_TRUE(platform::ReadWholeFile(platform::HostExecutableFolder() + kModuleFileName, module));
        ASSERT_TRUE(platform::WriteWholeFile(folder_ + kModuleFileName, module.data(), module.size()));
        std::string settings = "test_clock_factor = " + std::to_string(static_cast<int>(kFastClock)) + "\n";
        ASSERT_TRUE(platform::WriteWholeFile(folder_ + L"service_module.cfg", settings.data(), settings.size()));
        phone_lab::Reset();
        platform::SetClockFactor(kFastClock);
    }
    void TearDown() override {
        platform::RemoveFile(folder_ + kModuleFileName);
        platform::RemoveFile(folder_ + L"service_module.cfg");
        platform::RemoveEmptyDirectory(folder_);
        platform::SetClockFactor(1);
    }

    SharedLibrary Load() {
        SharedLibrary module = SharedLibrary::Load(folder_ + kModuleFileName);
        EXPECT_TRUE(module.IsLoaded()) << platform::WideToUtf8(SharedLibrary::LastError());
        return module;
    }
    template <typename Fn>
    static Fn Export(const SharedLibrary& module, int index) {
        return reinterpret_cast<Fn>(module.Symbol(kModuleExportNames[index]));
    }
    static constexpr int kCreateExt = 1;
    static constexpr int kDeleteExt = 3;
    static constexpr int kSetConnectionAlertInterface = 4;

    std::wstring folder_;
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
    ASSERT_TRUE(platform::WriteWholeFile(folder_ + L"ManualTestDefinitions.xml", definitions.data(), definitions.size()));
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Attach();
    {
        SharedLibrary module = Load();
        ASSERT_TRUE(module.IsLoaded());
        rvx::testhost::AlertRecorder alerts;
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts);
        ASSERT_TRUE(alerts.WaitForAlerts(1, 120000));
        rvx::testhost::TestHostCallback host;
        host.SetDefaultAnswer(rvx::testhost::UserAnswer{0, 5, {}});
        IPelmManufacturerExt* ext = Export<CreateManufacturerInterfaceExtFn>(module, kCreateExt)(&host);
        ASSERT_NE(ext, nullptr);
        rvx::testhost::HostBinary given, result;
        EXPECT_EQ(ext->GetManualTestDefinitions(nullptr, nullptr, L"USB 65", nullptr, &given, nullptr), 0);
        EXPECT_EQ(given.BytesAsString(), definitions);
        EXPECT_EQ(ext->RunManualHardwareTest(nullptr, L"c", L"USB 65", &given, &result, nullptr), 0);
        EXPECT_NE(result.BytesAsString().find("<result>passed</result>"), std::string::npos) << result.BytesAsString();
        ASSERT_EQ(host.Requests().Count(), 1u);
        EXPECT_EQ(host.Requests().Items()[0].message, L"Are you hearing clear voice from the speaker?");
        EXPECT_FALSE(platform::FileExists(platform::HostExecutableFolder() + L"ManualTestResult.xml"));
        Export<DeleteManufacturerInterfaceExtFn>(module, kDeleteExt)(ext);
        EXPECT_TRUE(module.Unload());
    }
    platform::RemoveFile(folder_ + L"ManualTestDefinitions.xml");
}

}  // namespace
