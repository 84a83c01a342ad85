// The built module, loaded as a host loads it, when the flashing library will
// not let go of the module's debug console: the module stays loaded for good,
// so the library's messages after an unload, and during an update after a
// new load, reach live code and memory.
#include <gtest/gtest.h>

#include <string>

#include "companions/data_adapter.h"
#include "companions/usb_flash.h"
#include "host/test_host/test_host.h"
#include "lab/packages/package_generator.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/binary/deployed_module.h"
#include "tests/support/wait_until.h"

namespace {

namespace platform = rvx::platform;
namespace hostobj = rvx::hostobj;
namespace testhost = rvx::testhost;
using platform::SharedLibrary;
using rvx::binarytest::kCreateManufacturerInterface;
using rvx::binarytest::kDeleteManufacturerInterface;
using rvx::binarytest::kSetConnectionAlertInterface;

constexpr double kFastClock = 100;
constexpr std::uint32_t kServedBound = 120000;  // module ms
constexpr const char* kModel = "C21-1(QH-103)";
constexpr wchar_t kConnection[] = L"USB 65";
constexpr wchar_t kFirmwareId[] = L"20.1.1_PROD";
constexpr int kLabFailure = 7;
// A phone the module never serves: its USB name is none of the models'.
constexpr int kUnservedPhone = 2;
constexpr const char* kUnservedUsbName = "Other Device";
constexpr char kUnservedConnection[] = "USB 99";

// Told when a phone enters flashing mode.
class FlashingModeWaiter final : public EventListener {
public:
    void OnStatus(int) override {}
    void OnEvent(int kind, const wchar_t*) override {
        if (kind == EUsbConnected) entered.Set();
    }
    platform::Signal entered;
};

// A deployment folder with a copy of the module, its packages beside it and
// a sped-up clock; one lab phone plugged in.
class FlashingHold : public rvx::binarytest::ModuleCopyTest {
protected:
    void SetUp() override {
        ModuleCopyTest::SetUp();
        folder_.Write(L"service_module.cfg", "test_clock_factor = " + std::to_string(static_cast<int>(kFastClock)) +
                                                 "\npackage_folder = packages\n");
        ASSERT_TRUE(platform::CreateDirectory(folder_ / L"packages"));
        phone_lab::Reset();
        phone_lab::SetClockFactor(kFastClock);
        platform::SetClockFactor(kFastClock);
        phone_lab::AddPhone(1, kModel).Set("flash_script", "0, 3, 4, 1");
        std::wstring cpc = platform::Utf8ToWide(phone_lab::Phone(1).Get("cpc"));
        phone_lab::GeneratedFolder written;
        ASSERT_TRUE(phone_lab::WritePackageFolder(platform::WithTrailingSeparator(folder_ / L"packages"),
                                                  {{L"QH-103", cpc}}, written));
        phone_lab::Phone(1).Attach();
    }
    void TearDown() override { platform::SetClockFactor(1); }

    // Loads the module, lets it find the phone and updates it once.
    void LoadAndUpdate(SharedLibrary& module) {
        module = Load();
        ASSERT_TRUE(module.IsLoaded());
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(&alerts_);
        IPelmManufacturer* main = Export<CreateManufacturerInterfaceFn>(module, kCreateManufacturerInterface)(&host_);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(platform::test::WaitUntil([&] { return Served(*main); }, kServedBound));
        hostobj::HostPhoneIdentifier identifier(platform::Utf8ToWide(phone_lab::Phone(1).Get("imei")));
        hostobj::HostString error;
        EXPECT_EQ(main->UpdatePhone(L"c", kConnection, &identifier, 0, L"", 7, 0, kFirmwareId, L"", &error), 0)
            << platform::WideToUtf8(error.Text());
        Export<DeleteManufacturerInterfaceFn>(module, kDeleteManufacturerInterface)(main);
    }
    // While no module is loaded, a phone the test restarts through an
    // adapter of its own enters flashing mode: the lab tells every message
    // listener, the console the module left to it first.
    static void NoticeWithoutTheModule() {
        phone_lab::Phone phone = phone_lab::AddPhone(kUnservedPhone, kModel).Set("usb_name", kUnservedUsbName);
        phone.Attach();
        int port = std::stoi(phone.Get("port"));
        FlashingModeWaiter waiter;
        ASSERT_EQ(VarnListenMessages(&waiter), 0);
        DataAdapter* adapter = nullptr;
        ASSERT_EQ(CreateDataAdapter(&adapter, port), 0);
        EXPECT_EQ(adapter->OpenPort(port, kUnservedConnection), 0);
        EXPECT_EQ(adapter->RestartPhone(), 0);
        EXPECT_TRUE(waiter.entered.WaitFor(kServedBound));
        EXPECT_EQ(VarnCancelListenMessages(&waiter), 0);
        adapter->ClosePort();
        ReleaseDataAdapter(&adapter);
    }
    // The pinned module keeps its listener: it must not alert a recorder
    // that is gone.
    void ForgetTheSink(const SharedLibrary& module) {
        Export<SetConnectionAlertInterfaceFn>(module, kSetConnectionAlertInterface)(nullptr);
    }

private:
    static bool Served(IPelmManufacturer& main) {
        testhost::ConnectionListRecorder list;
        hostobj::HostString error;
        if (main.GetConnections(L"host", &list, &error) != 0) return false;
        for (const auto& connection : list.Connections().Items())
            if (connection.id == kConnection && connection.state == 1) return true;
        return false;
    }

    testhost::AlertRecorder alerts_;
    testhost::TestHostCallback host_;
};

TEST_F(FlashingHold, AnUpdateAfterUnloadAndLoadOutlivesAConsoleTheLibraryKept) {
    phone_lab::InjectFault("CancelListenMessages", kLabFailure, PHONE_LAB_ALWAYS);
    SharedLibrary first;
    LoadAndUpdate(first);
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenMessages"), 1);
    EXPECT_TRUE(first.Unload());
    PhoneLab_ClearFaults();
    NoticeWithoutTheModule();

    SharedLibrary second;
    LoadAndUpdate(second);  // the library delivers to the kept console too
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenMessages"), 1);
    ForgetTheSink(second);
    EXPECT_TRUE(second.Unload());
}

}  // namespace
