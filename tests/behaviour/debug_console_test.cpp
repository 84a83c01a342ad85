// The shared flashing debug console when the flashing library will not let
// go of it: a failed cancel is tried again, and a console the library keeps
// is kept alive for good, so the library's later messages reach live memory
// even after the module's objects were made anew (as at an unload and load).
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "lab/packages/package_generator.h"
#include "module/core/manufacturer.h"
#include "product/flashing/debug_console.h"
#include "product/flashing/kept_listeners.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostPhoneIdentifier;
using hostobj::HostString;

constexpr const char* kModel = "C21-1(QH-103)";
constexpr const char* kFirmwareId = "20.1.1_PROD";
constexpr int kLabFailure = 7;
constexpr wchar_t kKeptLine[] =
    L"[ServiceModule00006]The flashing library did not cancel the debug console's messages; the console and the "
    L"module's code are kept for good";
constexpr wchar_t kFlashingStartedLine[] = L"\r\nEventListener::EMessageflashing started: ";

// One lab phone with its generated packages, updated through a manufacturer
// object the test can make anew with the module's objects.
class DebugConsoleHoldTest : public LabTest {
protected:
    void SetUp() override {
        common_ = std::make_unique<moduletest::ScratchFolder>(L"appdata");
        platform::SetCommonAppDataFolderOverride(common_->Path());
        ASSERT_TRUE(common_->MakeFolders(PackageFolder()));
        LabTest::SetUp();
        phone_lab::AddPhone(1, kModel).Set("flash_script", "0, 3, 4, 1");
        std::string cpc = phone_lab::Phone(1).Get("cpc");
        phone_lab::GeneratedFolder written;
        ASSERT_TRUE(phone_lab::WritePackageFolder(PackageFolder(), {{L"QH-103", platform::Utf8ToWide(cpc)}}, written));
        phone_lab::Phone(1).Attach();
        StartModule();
    }
    void TearDown() override {
        DeleteManufacturerInterface(object_);
        LabTest::TearDown();
        platform::ClearCommonAppDataFolderOverride();
    }

    // The module's objects made anew, as after an unload and a load, with
    // the phone served again.
    void RestartModule() {
        DeleteManufacturerInterface(std::exchange(object_, nullptr));
        ModuleRuntime::Destroy(false);
        StartModule();
    }
    int Update() {
        HostPhoneIdentifier identifier(platform::Utf8ToWide(phone_lab::Phone(1).Get("imei")));
        HostString error;
        std::wstring firmwareId = platform::Utf8ToWide(kFirmwareId);
        int result =
            object_->UpdatePhone(L"c", connection_.c_str(), &identifier, 0, L"", 7, 0, firmwareId.c_str(), L"", &error);
        EXPECT_EQ(result, 0) << platform::WideToUtf8(error.Text());
        return result;
    }
    static int MessageSubscribers() { return PhoneLab_SubscriberCount("ListenMessages"); }

private:
    void StartModule() {
        std::size_t before = alerts.Alerts().Count();
        SetConnectionAlertInterface(&alerts);
        object_ = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
        connection_ = WaitForAlert(before + 1).id;
        WaitUntilRecorded(connection_);
    }

    std::unique_ptr<moduletest::ScratchFolder> common_;
    CPelmManufacturer* object_ = nullptr;
    std::wstring connection_;
};

TEST_F(DebugConsoleHoldTest, ACancelThatFailsOnceIsTriedAgain) {
    platform::DebugCapture debug;
    phone_lab::InjectFault("CancelListenMessages", kLabFailure, PHONE_LAB_ONCE);
    Update();
    EXPECT_EQ(phone_lab::CallCount("CancelListenMessages"), 2);
    EXPECT_EQ(MessageSubscribers(), 0);
    EXPECT_FALSE(debug.Contains(kKeptLine));
}

// The library keeps the console subscribed and delivers to it during the
// next update, after the module's objects were made anew.
TEST_F(DebugConsoleHoldTest, AConsoleTheLibraryKeepsOutlivesTheModulesObjects) {
    platform::DebugCapture debug;
    phone_lab::InjectFault("CancelListenMessages", kLabFailure, PHONE_LAB_ALWAYS);
    Update();
    EXPECT_EQ(phone_lab::CallCount("CancelListenMessages"), kCancelAttempts);
    EXPECT_EQ(MessageSubscribers(), 1);
    EXPECT_EQ(debug.Count(kKeptLine), 1u);

    PhoneLab_ClearFaults();
    RestartModule();
    Update();
    EXPECT_EQ(MessageSubscribers(), 1) << "only the kept console is left subscribed";
    // The kept console is silent: each run's start is written once.
    std::vector<std::wstring> lines = debug.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.rfind(kFlashingStartedLine, 0) == 0; }),
              2);
}

}  // namespace
}  // namespace rvx::behaviour
