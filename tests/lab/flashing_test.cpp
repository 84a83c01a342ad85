// The flashing library and flashing mode, called as the module's flash
// console and phone update call them, on a sped-up lab clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lab/state/clock_setting.h"
#include "phone_lab/lab.hpp"
#include "tests/lab/flash_side.h"
#include "tests/lab/module_side.h"

namespace {

using lab_test::Adapter;
using lab_test::Console;
using lab_test::FlashPackage;
using lab_test::WaitUntil;

constexpr const char* kM10 = "Orvel M10(QH-101)";
constexpr double kFastLab = 100;
constexpr int kPort = 12;
constexpr const char* kPackageVersion = "12.5.0";

// Splits a comma-separated list of numbers. stoi skips leading blanks, so "0, 27" gives 0 and 27.
// An empty list gives no codes, and a piece without a number makes stoi throw.
std::vector<int> Codes(const std::string& list) {
    std::vector<int> codes;
    std::string::size_type start = 0;
    while (start < list.size()) {
        std::string::size_type comma = list.find(',', start);
        // Without a further comma the length comes out larger than the rest of the text, and
        // substr then stops at its end.
        codes.push_back(std::stoi(list.substr(start, comma - start)));
        // After the last piece, start moves to the end of the text and the loop stops. A trailing
        // comma does the same, so it adds no empty piece.
        start = comma == std::string::npos ? list.size() : comma + 1;
    }
    return codes;
}

// Phone 1 on COM12 with the listener's adapter open on it, a package of
// flash files, and the console of one update.
class FlashingTest : public ::testing::Test {
protected:
    // The clock factor must be set after Reset, because Reset puts it back to its configured
    // value.
    void SetUp() override {
        phone_lab::Reset();
        phone_lab::SetClockFactor(kFastLab);
        package = std::make_unique<FlashPackage>(L"flash", kPackageVersion);
    }
    void TearDown() override { phone_lab::Reset(); }

    // The port is set before Attach, so the phone is on it from the moment it appears.
    phone_lab::Phone Plugged(int number, int port) {
        return phone_lab::AddPhone(number, kM10).Set("port", port).Attach();
    }
    // Restarts the phone with the console listening, as an update does; true
    // once the console's run has ended.
    static bool Update(Adapter& link, Console& console) {
        // Must come before the restart, or the USB notice could pass before the console has
        // subscribed.
        console.Listen();
        link.adapter->RestartPhone();
        // A failed run also counts as ended, so callers check Succeeded separately. The answer is
        // false only when kPatience runs out first.
        return console.WaitUntilEnded();
    }
    // Polls, because the lab changes the mode on its own time, possibly after the console has seen
    // its last status.
    static bool ModeIs(const phone_lab::Phone& phone, const std::string& mode) {
        return WaitUntil([&] { return phone.Get("mode") == mode; });
    }

    // Owns the scratch folder. A file set holds only paths, so the package has to live for as long
    // as a run may read the files.
    std::unique_ptr<FlashPackage> package;
};

// Follows one update from the open link through flashing mode and back: the link is lost while the
// phone flashes, then works again with the package's version.
TEST_F(FlashingTest, FullRunReflashesThePhoneAndItsLinkComesBack) {
    phone_lab::Phone phone = Plugged(1, kPort);
    Adapter link(kPort, "USB 65");
    ASSERT_TRUE(link.Open());
    lab_test::MessageListener messages;
    VarnListenMessages(&messages);
    Console console(L"OrvelDevice1", package->FileSet());
    // The notice makes the console list the ports, open its own, stop listening and start the run,
    // all inside its event callback.
    console.Listen();

    EXPECT_EQ(link.adapter->RestartPhone(), 0);
    EXPECT_EQ(lab_test::DetectedCount(), 0) << "in flashing mode the phone is another device";
    EXPECT_TRUE(lab_test::Mapping().empty());
    // The adapter stays open here, yet its calls find no phone for as long as flashing mode lasts.
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);

    ASSERT_TRUE(console.WaitUntilEnded());
    EXPECT_TRUE(console.Succeeded());
    // The console must see the phone's script in full and in order, with no status left out or
    // added.
    EXPECT_EQ(console.record.Statuses(), Codes(phone.Get("flash_script")));
    EXPECT_FALSE(console.record.Threads().count(std::this_thread::get_id())) << "callbacks come on lab threads";

    // The version can be read only once the phone is back, so this wait has to come before the
    // reads below.
    ASSERT_TRUE(ModeIs(phone, "normal"));
    EXPECT_EQ(link.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), kPackageVersion)
        << "the same link works again, without OpenPort";
    EXPECT_EQ(phone.Get("connection"), "USB 65");
    EXPECT_EQ(lab_test::DetectedCount(), 1);
    ASSERT_EQ(lab_test::Mapping().size(), 1u);
    EXPECT_EQ(lab_test::PortNumberOf(lab_test::Mapping()[0].portName), kPort);

    // Messages may arrive after the run has ended, so the test waits for one before it looks at
    // the kinds.
    ASSERT_TRUE(WaitUntil([&] { return messages.record.EventKinds().count(EMessage) > 0; }));
    std::set<int> kinds = messages.record.EventKinds();
    // This listener subscribed to messages alone, so its EUsbConnected shows that USB notices
    // reach message subscribers too.
    for (int kind : {EUsbConnected, EMessage, EDebug, EDeviceDebug}) EXPECT_TRUE(kinds.count(kind)) << kind;
    // The listener is a local, so it must be unsubscribed before it goes out of scope.
    VarnCancelListenMessages(&messages);
}

TEST_F(FlashingTest, DefaultScriptSweepsThreeTimesAndFinishes) {
    // Reads the default script from the phone's field; no flashing takes place here.
    std::vector<int> script = Codes(Plugged(1, kPort).Get("flash_script"));
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.front(), 0);
    EXPECT_EQ(script.back(), lab_test::kStatusFinished);
    EXPECT_EQ(std::count(script.begin(), script.end(), 37), 3) << "three sweeps reach 100 %";
    EXPECT_EQ(std::count(script.begin(), script.end(), 27), 3);
    // Status 2 means failure to the console and must not occur in a script that succeeds.
    EXPECT_EQ(std::count(script.begin(), script.end(), lab_test::kStatusFailed), 0);
}

TEST_F(FlashingTest, FileSetIsRecordedSlotBySlot) {
    phone_lab::Phone phone = Plugged(1, kPort);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    ASSERT_TRUE(Update(link, console));
    for (int file = 0; file < FlashPackage::kFileCount; ++file) {
        // The slot is not the file's index: file 1 goes into slot 3 and file 9 into slot 2.
        std::string slot = std::to_string(FlashPackage::kSlotOfFile[file]);
        EXPECT_EQ(phone.Get("flashed_file." + slot), rvx::platform::WideToUtf8(package->Paths()[file])) << slot;
    }
    // Slot 10 is the one kSlotOfFile leaves out, so it keeps the zeros that FileSet starts with.
    EXPECT_EQ(phone.Get("flashed_file.10"), "");
    EXPECT_EQ(phone.Get("flashed_slot.10"), "0, 0, 0");
    // FileSet marks the slot as in use and gives slot 3 a value2, which must be recorded
    // unchanged.
    EXPECT_EQ(phone.Get("flashed_slot.3"), "1, 0, " + std::to_string(FlashPackage::kSlot3Value));
    // FileSet sets two flags to 1; the remaining one stays at its initial 0.
    EXPECT_EQ(phone.Get("flashed_flags"), "1, 1, 0");
}

TEST_F(FlashingTest, ConfiguredVersionWinsOverThePackages) {
    // The package names 12.5.0, so ending up at 13.0.1 can only come from the phone's own setting.
    phone_lab::Phone phone = Plugged(1, kPort).Set("flash_version", "13.0.1");
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    ASSERT_TRUE(Update(link, console));
    ASSERT_TRUE(ModeIs(phone, "normal"));
    EXPECT_EQ(phone.Get("sw_version"), "13.0.1");
}

TEST_F(FlashingTest, EveryFlashingCallIsCounted) {
    Plugged(1, kPort);
    Adapter link(kPort);
    {
        lab_test::MessageListener messages;
        VarnListenMessages(&messages);
        // Lives in an inner block, so its destructor has cancelled and released before the counts
        // are taken.
        Console console(L"OrvelDevice1", package->FileSet());
        ASSERT_TRUE(Update(link, console));
        VarnCancelListenMessages(&messages);
    }
    // One complete update makes each of these calls exactly once. CloseDevice comes from the
    // console's handling of the final status.
    const struct {
        const char* call;
        int count;
    } expected[] = {
        {"CreateVarnUsbFlash", 1}, {"ListenMessages", 1},       {"ListenForUsb", 1},
        {"GetPortInfo", 1},        {"OpenDevice", 1},           {"FlashDevice", 1},
        {"CloseDevice", 1},        {"CancelListenMessages", 1}, {"ReleaseVarnUsbFlash", 1},
    };
    for (const auto& call : expected) EXPECT_EQ(phone_lab::CallCount(call.call), call.count) << call.call;
    EXPECT_EQ(phone_lab::CallCount("CancelListenForUsb"), 2) << "by the console, then by its destructor";
    EXPECT_EQ(phone_lab::CallCount("OpenDevice", 1), 1);
    // The second argument limits the count to one phone's number. There is no phone 2 here, so its
    // count stays 0.
    EXPECT_EQ(phone_lab::CallCount("FlashDevice", 2), 0);
    // Nothing may be left behind: no flasher alive and no listener subscribed.
    EXPECT_EQ(PhoneLab_LiveFlasherCount(), 0);
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenForUsb"), 0);
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenMessages"), 0);
}

// ---- faults ------------------------------------------------------------------------

TEST_F(FlashingTest, PhoneThatNeverEntersFlashingModeRestartsBackNormally) {
    phone_lab::Phone phone = Plugged(1, kPort).Set("flash_appears", 0);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    console.Listen();
    link.adapter->RestartPhone();
    // Waits for the phone and not for the console, whose run never starts and so never ends.
    ASSERT_TRUE(ModeIs(phone, "normal"));
    // No USB notice came, so the console had nothing to react to.
    EXPECT_TRUE(console.record.Events().empty());
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), 0);
    // The phone keeps its starting version, not the 12.5.0 of the package.
    EXPECT_EQ(phone.Get("sw_version"), "10.1.1");
}

// The console finds no port for its phone, so it opens nothing and waits.
struct StallCase {
    // Used as the last part of the test's name.
    const char* what;
    // Null in the rows that fail a call instead of changing a field of the phone.
    const char* key;
    const char* value;
    // Null in the rows that change a field; otherwise the call that is made to answer 6.
    const char* faultedCall;
};

class Stalls : public FlashingTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stalls, ConsoleKeepsWaitingWithThePhoneInFlashingMode) {
    phone_lab::Phone phone = Plugged(1, kPort);
    if (GetParam().key) phone.Set(GetParam().key, GetParam().value);
    // The console gives up on a notice when GetPortInfo or OpenDevice answers anything but 0.
    if (GetParam().faultedCall) phone_lab::InjectFault(GetParam().faultedCall, 6);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    console.Listen();
    link.adapter->RestartPhone();
    // The count rises only after the console has finished with the notice, so the checks below see
    // the complete attempt. Waiting for the end would just use up kPatience.
    ASSERT_TRUE(console.WaitUntilNoticesHandled(1));
    EXPECT_EQ(phone.Get("mode"), "flash");
    EXPECT_TRUE(console.record.Statuses().empty());
    // The console cancels its subscription only after OpenDevice succeeds, so here it is still
    // listening.
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenForUsb"), 1);
    EXPECT_EQ(phone_lab::CallCount("FlashDevice"), 0);
}

// The lambda names each case after its `what`. GoogleTest needs these names to be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(FlashPortFaults, Stalls,
                         ::testing::Values(StallCase{"OtherDeviceName", "flash_device_name", "OrvelDevice9", nullptr},
                                           StallCase{"EmptyPortList", "flash_listed", "0", nullptr},
                                           StallCase{"PortListFails", nullptr, nullptr, "GetPortInfo"},
                                           StallCase{"OpenDeviceFails", nullptr, nullptr, "OpenDevice"}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.what; });

TEST_F(FlashingTest, OtherDeviceNameIsListedAsSuch) {
    Plugged(1, kPort).Set("flash_device_name", "OrvelDevice9").Set("flash_port", "\\\\.\\FlashA");
    Adapter link(kPort);
    link.adapter->RestartPhone();
    // The release function is the deleter, so the flasher is released even if an assertion leaves
    // the test early.
    std::unique_ptr<VarnUsbFlash, void (*)(VarnUsbFlash*)> flasher(CreateVarnUsbFlash(), ReleaseVarnUsbFlash);
    lab_test::PortList list;
    // The flash port may show up some time after the restart, so the list is asked for until it
    // has an entry.
    ASSERT_TRUE(WaitUntil([&] { return flasher->GetPortInfo(&list) == 0 && !list.ports.empty(); }));
    EXPECT_EQ(list.ports, (std::vector<lab_test::FlashPort>{{L"\\\\.\\FlashA", L"OrvelDevice9"}}));
}

// A flash port is one flasher's while it holds it open; once closed the port
// is free again.
TEST_F(FlashingTest, ASecondFlasherCannotOpenAHeldFlashPort) {
    phone_lab::Phone phone = Plugged(1, kPort);
    Adapter link(kPort);
    link.adapter->RestartPhone();
    using Flasher = std::unique_ptr<VarnUsbFlash, void (*)(VarnUsbFlash*)>;
    Flasher first(CreateVarnUsbFlash(), ReleaseVarnUsbFlash), second(CreateVarnUsbFlash(), ReleaseVarnUsbFlash);
    lab_test::PortList list;
    ASSERT_TRUE(WaitUntil([&] { return first->GetPortInfo(&list) == 0 && !list.ports.empty(); }));
    // Points into the list's string, so the list must not be refilled or destroyed while the
    // pointer is in use.
    const wchar_t* port = list.ports[0].openText.c_str();
    ASSERT_EQ(first->OpenDevice(port), 0);
    EXPECT_EQ(second->OpenDevice(port), PHONE_LAB_BUSY);
    VarnFlashFiles files = package->FileSet();
    lab_test::MessageListener listener;
    // The refused open left the second flasher without a port, so it cannot flash either.
    EXPECT_EQ(second->FlashDevice(&files, &listener), PHONE_LAB_NOT_OPEN);
    EXPECT_EQ(first->OpenDevice(port), PHONE_LAB_BUSY) << "a flasher opens one port once";
    // Opening a port, or failing to, does not change the phone's mode; it stays ready for
    // flashing.
    EXPECT_EQ(phone.Get("mode"), "flash");
    EXPECT_EQ(first->CloseDevice(), 0);
    // The phone is still in flashing mode because nothing was flashed, so its port can be opened
    // again.
    EXPECT_EQ(second->OpenDevice(port), 0) << "the port was let go";
    EXPECT_EQ(second->CloseDevice(), 0);
}

TEST_F(FlashingTest, FailedFlashDeviceLeavesThePhoneInFlashingMode) {
    phone_lab::Phone phone = Plugged(1, kPort);
    // Makes the call itself answer 6, so no run starts and no status will follow.
    phone_lab::InjectFault("FlashDevice", 6);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    // The run still ends: on a result other than 0 the console closes the device and ends without
    // success, instead of waiting for a status.
    ASSERT_TRUE(Update(link, console));
    EXPECT_EQ(console.FlashResult(), 6);
    EXPECT_FALSE(console.Succeeded());
    EXPECT_EQ(phone.Get("mode"), "flash") << "nothing was flashed; the phone waits in flashing mode";
}

TEST_F(FlashingTest, MissingFlashFileIsRefused) {
    Plugged(1, kPort);
    Adapter link(kPort);
    VarnFlashFiles files = package->FileSet();
    // Slot 4 holds file 3 of the package. One bad path among otherwise good ones must be enough
    // for a refusal.
    std::wcsncpy(files.entries[4].path, L"no_such_flash_file.bin", kFlashPathSize - 1);
    lab_test::MessageListener messages;
    VarnListenMessages(&messages);
    Console console(L"OrvelDevice1", files);
    ASSERT_TRUE(Update(link, console));
    // The refusal is the return value of FlashDevice and does not arrive as a status.
    EXPECT_EQ(console.FlashResult(), PHONE_LAB_NO_FILE);
    // The error message may reach the listener later than the return value, so it is waited for.
    ASSERT_TRUE(WaitUntil([&] { return messages.record.EventKinds().count(EError) > 0; }));
    VarnCancelListenMessages(&messages);
}

TEST_F(FlashingTest, StatusTwoMidwayFailsTheRunAndKeepsTheVersion) {
    // Ten codes of the script are played, then the run breaks off.
    phone_lab::Phone phone = Plugged(1, kPort).Set("flash_fail_after", 10);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    ASSERT_TRUE(Update(link, console));
    std::vector<int> expected = Codes(phone.Get("flash_script"));
    // The expected record is the script's first ten codes followed by a 2, so eleven in all.
    expected.resize(10);
    expected.push_back(lab_test::kStatusFailed);
    EXPECT_EQ(console.record.Statuses(), expected);
    EXPECT_FALSE(console.Succeeded());
    ASSERT_TRUE(ModeIs(phone, "normal"));
    // The same link is usable again after the failed run and reads the version the phone had
    // before.
    EXPECT_EQ(link.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), "10.1.1");
}

TEST_F(FlashingTest, CustomScriptIsPlayedAsWritten) {
    Plugged(1, kPort).Set("flash_script", "0, 27, 37, 38, -1, 1").Set("flash_status_ms", 5);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    ASSERT_TRUE(Update(link, console));
    // The -1 is passed on like the other codes and does not stop the run; the 1 at the end does.
    EXPECT_EQ(console.record.Statuses(), (std::vector<int>{0, 27, 37, 38, -1, 1}));
}

TEST_F(FlashingTest, CallbacksAfterCloseComeUntilTheFlasherIsReleased) {
    // Two more codes are due after the console has closed the device at status 1.
    Plugged(1, kPort).Set("flash_after_close", "2, 2");
    Adapter link(kPort);
    // Held by pointer so that the test can destroy the console while its flasher still has
    // callbacks to deliver.
    auto console = std::make_unique<Console>(L"OrvelDevice1", package->FileSet());
    console->Listen();
    link.adapter->RestartPhone();
    // The finishing 1 comes before the late 2, so a 2 in last place shows that a callback came
    // after the close.
    ASSERT_TRUE(WaitUntil([&] {
        return console->record.Statuses().size() >= 2 && console->record.Statuses().back() == lab_test::kStatusFailed;
    }));
    std::vector<int> statuses = console->record.Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), lab_test::kStatusFinished), 1);
    // The console only ever adds success: once a 1 has set it, a later failure leaves it set.
    EXPECT_TRUE(console->Succeeded()) << "a late 2 does not undo the finished run";
    console.reset();  // releases the flasher while late callbacks may still be due
    EXPECT_EQ(PhoneLab_LiveFlasherCount(), 0);
}

TEST_F(FlashingTest, RestartTimeOutStillEntersFlashingMode) {
    phone_lab::Phone phone = Plugged(1, kPort).Set("restart", 202);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    console.Listen();
    // The answer is an error, but the phone has restarted all the same, so the update must go on
    // and finish.
    EXPECT_EQ(link.adapter->RestartPhone(), 202);
    ASSERT_TRUE(console.WaitUntilEnded());
    EXPECT_TRUE(console.Succeeded());
    ASSERT_TRUE(ModeIs(phone, "normal"));
    EXPECT_EQ(phone.Get("sw_version"), kPackageVersion);
}

// Fails the restart in two ways, first by the phone's own setting and then by an injected fault.
// In both the phone stays in normal mode and its link keeps working.
TEST_F(FlashingTest, FailedRestartLeavesThePhoneWhereItWas) {
    phone_lab::Phone phone = Plugged(1, kPort).Set("restart", 101);
    Adapter link(kPort);
    EXPECT_EQ(link.adapter->RestartPhone(), 101);
    EXPECT_EQ(phone.Get("mode"), "normal");
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), 0);
    phone_lab::InjectFault("RestartPhone", 7);
    // The setting still says 101, so an answer of 7 shows that the injected fault goes first.
    EXPECT_EQ(link.adapter->RestartPhone(), 7);
    EXPECT_EQ(phone.Get("mode"), "normal");
}

// ---- links --------------------------------------------------------------------------

// The port is exclusive, so a second adapter is refused it from the start;
// one whose link was lost before the restart does not come back with it.
TEST_F(FlashingTest, OnlyTheRestartingAdapterReconnects) {
    phone_lab::Phone phone = Plugged(1, kPort);
    Adapter lost(kPort);
    ASSERT_TRUE(lost.Open());
    // Unplugging breaks the link for good; plugging in again does not bring it back.
    phone.Detach();
    phone.Attach();
    // Lets go of the port that the lost adapter still holds, so that the next one can open it.
    EXPECT_EQ(lost.adapter->ClosePort(), 0);
    Adapter restarting(kPort);
    Adapter other(kPort);
    EXPECT_TRUE(restarting.Open());
    EXPECT_EQ(other.openResult, PHONE_LAB_BUSY);
    Console console(L"OrvelDevice1", package->FileSet());
    console.Listen();
    restarting.adapter->RestartPhone();
    ASSERT_TRUE(console.WaitUntilEnded());
    ASSERT_TRUE(ModeIs(phone, "normal"));
    // Of the three adapters only the one that made the restart may answer again. The other two
    // report that they are not open.
    EXPECT_EQ(restarting.ReadResult(&DataAdapter::GetModelName), 0);
    EXPECT_EQ(other.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NOT_OPEN);
    EXPECT_EQ(lost.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NOT_OPEN);
}

// Back on another port: the mapping shows the new one, the restarting
// adapter's link is lost as every other, and the key is used up.
TEST_F(FlashingTest, APhoneBackOnAnotherPortLosesEveryLink) {
    // The phone leaves from port 12 and comes back on port 17.
    phone_lab::Phone phone = Plugged(1, kPort).Set("port_after_flash", kPort + 5);
    Adapter restarting(kPort);
    ASSERT_TRUE(restarting.Open());
    Console console(L"OrvelDevice1", package->FileSet());
    ASSERT_TRUE(Update(restarting, console));
    EXPECT_TRUE(console.Succeeded());
    ASSERT_TRUE(ModeIs(phone, "normal"));
    EXPECT_EQ(phone.Get("port"), std::to_string(kPort + 5));
    EXPECT_EQ(phone.Get("port_after_flash"), "");
    // The phone shows no connection, because the adapter's link did not follow it to the new port.
    EXPECT_EQ(phone.Get("connection"), "");
    ASSERT_EQ(lab_test::Mapping().size(), 1u);
    EXPECT_EQ(lab_test::PortNumberOf(lab_test::Mapping()[0].portName), kPort + 5);
    EXPECT_EQ(restarting.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    Adapter again(kPort + 5);
    EXPECT_TRUE(again.Open()) << "the old adapter holds the old port number only";
    // The flashing itself succeeded, so a new adapter on the new port reads the package's version.
    EXPECT_EQ(again.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), kPackageVersion);
}

TEST_F(FlashingTest, UnpluggedWhileFlashingFailsTheRunAndLosesTheLink) {
    // Slows the statuses down, so the run is still going when the phone is unplugged.
    phone_lab::Phone phone = Plugged(1, kPort).Set("flash_status_ms", 1000);
    Adapter link(kPort);
    Console console(L"OrvelDevice1", package->FileSet());
    console.Listen();
    link.adapter->RestartPhone();
    // The first status proves that the run has begun; unplugging earlier would test something
    // else.
    ASSERT_TRUE(WaitUntil([&] { return !console.record.Statuses().empty(); }));
    phone.Detach();
    ASSERT_TRUE(console.WaitUntilEnded());
    // The console learns of the lost phone through a status 2, the same way as of any failed run.
    EXPECT_EQ(console.record.Statuses().back(), lab_test::kStatusFailed);
    phone.Attach();
    // Plugging in again brings the phone back in normal mode, not in flashing mode.
    EXPECT_EQ(phone.Get("mode"), "normal");
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE) << "lost for good";
}

// ---- threads ------------------------------------------------------------------------

TEST_F(FlashingTest, TwoPhonesFlashAtOnceEachOnItsOwnThread) {
    // Different versions per phone, so a mix-up of the two runs would show in the versions read at
    // the end.
    phone_lab::Phone first = Plugged(1, 12).Set("flash_version", "21.0");
    phone_lab::Phone second = Plugged(2, 13).Set("flash_version", "22.0");
    Adapter firstLink(12, "USB 65");
    Adapter secondLink(13, "USB 66");
    Console firstConsole(L"OrvelDevice1", package->FileSet());
    // Each console skips the ports of other device names, so both can react to the same notice
    // without taking the other's phone.
    Console secondConsole(L"OrvelDevice2", package->FileSet());
    firstConsole.Listen();
    secondConsole.Listen();
    // RestartPhone holds its caller until the restart is over, so each phone gets a host thread to
    // make the two overlap.
    std::thread firstHost([&] { firstLink.adapter->RestartPhone(); });
    std::thread secondHost([&] { secondLink.adapter->RestartPhone(); });
    firstHost.join();
    secondHost.join();
    ASSERT_TRUE(firstConsole.WaitUntilEnded());
    ASSERT_TRUE(secondConsole.WaitUntilEnded());

    std::vector<int> script = Codes(first.Get("flash_script"));
    EXPECT_EQ(firstConsole.record.Statuses(), script);
    EXPECT_EQ(secondConsole.record.Statuses(), script);
    ASSERT_TRUE(ModeIs(first, "normal"));
    ASSERT_TRUE(ModeIs(second, "normal"));
    EXPECT_EQ(firstLink.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), "21.0");
    EXPECT_EQ(secondLink.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), "22.0");

    // Each run plays on a thread of its own, neither the host's nor the other's.
    std::set<std::thread::id> firstThreads = firstConsole.record.StatusThreads();
    std::set<std::thread::id> secondThreads = secondConsole.record.StatusThreads();
    ASSERT_EQ(firstThreads.size(), 1u);
    ASSERT_EQ(secondThreads.size(), 1u);
    EXPECT_NE(*firstThreads.begin(), *secondThreads.begin());
    EXPECT_NE(*firstThreads.begin(), std::this_thread::get_id());
    EXPECT_EQ(phone_lab::CallCount("FlashDevice", 1), 1);
    EXPECT_EQ(phone_lab::CallCount("FlashDevice", 2), 1);
}

// A status callback that takes long while the host closes the device.
class SlowListener : public EventListener {
public:
    void OnStatus(int code) override {
        // Set on entry, while finished is raised after the sleep, so between the two the callback
        // is known to be running.
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++finished;
    }
    void OnEvent(int, const wchar_t*) override {}
    // Atomic, because a lab thread writes it while the test thread polls it.
    std::atomic<bool> entered{false};
    std::atomic<int> finished{0};
};

TEST_F(FlashingTest, CloseDeviceWaitsForARunningCallbackAndEndsTheRun) {
    // With no pause between statuses, a further one would follow at once if the close did not end
    // the run.
    phone_lab::Phone phone = Plugged(1, kPort).Set("flash_status_ms", 0);
    Adapter link(kPort);
    link.adapter->RestartPhone();
    ASSERT_TRUE(ModeIs(phone, "flash"));
    std::unique_ptr<VarnUsbFlash, void (*)(VarnUsbFlash*)> flasher(CreateVarnUsbFlash(), ReleaseVarnUsbFlash);
    SlowListener listener;
    VarnFlashFiles files = package->FileSet();
    std::wstring port = rvx::platform::Utf8ToWide(phone.Get("flash_port"));
    EXPECT_EQ(port, L"\\\\.\\OrvelFlash1");
    ASSERT_EQ(flasher->OpenDevice(port.c_str()), 0);
    ASSERT_EQ(flasher->FlashDevice(&files, &listener), 0);
    // A flasher plays one run at a time, and the refused second call leaves the first one going.
    EXPECT_EQ(flasher->FlashDevice(&files, &listener), PHONE_LAB_BUSY);
    // Makes sure that the close below falls into a running callback or between two of them, and
    // not before the first.
    ASSERT_TRUE(WaitUntil([&] { return listener.entered.load(); }));
    EXPECT_EQ(flasher->CloseDevice(), 0);
    // Read after CloseDevice has returned; from here on the number must not change.
    int seen = listener.finished;
    EXPECT_GE(seen, 1) << "the callback running at the close has finished";
    ASSERT_TRUE(ModeIs(phone, "normal"));
    // Compared again only once the phone is back in normal mode, which leaves time for a stray
    // status to show up.
    EXPECT_EQ(listener.finished, seen) << "no status after the close";
    EXPECT_EQ(phone.Get("sw_version"), "10.1.1") << "a run closed midway flashes nothing";
}

// A USB notice that takes long while the host cancels its subscription.
class SlowUsbListener : public EventListener {
public:
    void OnStatus(int) override {}
    void OnEvent(int, const wchar_t*) override {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set last, so a cancel that returned too early would find it still false.
        finished = true;
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
};

TEST_F(FlashingTest, CancelWaitsForARunningNotice) {
    Plugged(1, kPort);
    Adapter link(kPort);
    SlowUsbListener listener;
    VarnListenForUsb(&listener);
    link.adapter->RestartPhone();
    ASSERT_TRUE(WaitUntil([&] { return listener.entered.load(); }));
    // Called from the test's thread, so it has to wait. The console makes the same call from
    // inside its own notice, where waiting for that notice would never end.
    EXPECT_EQ(VarnCancelListenForUsb(&listener), 0);
    EXPECT_TRUE(listener.finished) << "the listener may go once the cancel returns";
    EXPECT_EQ(PhoneLab_SubscriberCount("ListenForUsb"), 0);
}

// ---- bad input ------------------------------------------------------------------------

TEST_F(FlashingTest, FlashingCallsRefuseBadInputWithoutCrashing) {
    std::unique_ptr<VarnUsbFlash, void (*)(VarnUsbFlash*)> flasher(CreateVarnUsbFlash(), ReleaseVarnUsbFlash);
    ASSERT_NE(flasher, nullptr);
    VarnFlashFiles files = package->FileSet();
    lab_test::MessageListener listener;
    EXPECT_EQ(flasher->GetPortInfo(nullptr), PHONE_LAB_BAD_ARGUMENT);
    // The injected answer of 0 takes the place of the argument check for one call, so a caller may
    // see success with no list filled in.
    phone_lab::InjectFault("GetPortInfo", 0, PHONE_LAB_ONCE);
    EXPECT_EQ(flasher->GetPortInfo(nullptr), 0) << "a fault answering 0 without a list";
    EXPECT_EQ(flasher->OpenDevice(nullptr), PHONE_LAB_BAD_ARGUMENT);
    // No phone has been added yet, so the port name leads nowhere.
    EXPECT_EQ(flasher->OpenDevice(L"\\\\.\\OrvelFlash1"), PHONE_LAB_NO_PHONE);
    EXPECT_EQ(flasher->FlashDevice(&files, &listener), PHONE_LAB_NOT_OPEN);
    // No port is open here either, yet the null file set is what gets reported: arguments are
    // checked first.
    EXPECT_EQ(flasher->FlashDevice(nullptr, &listener), PHONE_LAB_BAD_ARGUMENT);
    // Closing without an open port is not an error.
    EXPECT_EQ(flasher->CloseDevice(), 0);
    EXPECT_EQ(VarnListenForUsb(nullptr), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(VarnCancelListenMessages(nullptr), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(VarnCancelListenForUsb(&listener), 0) << "cancelling what never listened";
    int notAFlasher = 0;
    ReleaseVarnUsbFlash(nullptr);
    // The address belongs to something that is not a flasher, so the release has to recognise its
    // own objects before it touches them.
    ReleaseVarnUsbFlash(reinterpret_cast<VarnUsbFlash*>(&notAFlasher));
    // Only the test's own flasher is counted; neither odd release changed the number.
    EXPECT_EQ(PhoneLab_LiveFlasherCount(), 1);
    EXPECT_EQ(PhoneLab_SetClockFactor(0), PHONE_LAB_BAD_ARGUMENT);
    // OpenDevice takes no subscribers, and -1 tells that apart from a subscription call that has
    // none at the moment.
    EXPECT_EQ(PhoneLab_SubscriberCount("OpenDevice"), -1);

    phone_lab::Phone phone = phone_lab::AddPhone(1, kM10);
    // The mode and the flashed files are results of what the lab does, so they can be read but not
    // set.
    EXPECT_EQ(PhoneLab_SetField(1, "mode", "flash"), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(PhoneLab_SetField(1, "flashed_file.1", "x"), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(PhoneLab_SetField(1, "flash_script", ""), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(PhoneLab_SetField(1, "flash_status_ms", "-1"), PHONE_LAB_BAD_ARGUMENT);
    char value[16] = {};
    // Slots end at 12, so 13 is refused and not answered with an empty slot.
    EXPECT_EQ(PhoneLab_GetField(1, "flashed_slot.13", value, sizeof value), PHONE_LAB_BAD_ARGUMENT);
    // No late codes is a valid setting, unlike an empty flash script, which is refused above.
    EXPECT_EQ(phone.Set("flash_after_close", "").Get("flash_after_close"), "");
}

TEST_F(FlashingTest, FaultedCreationGivesNoFlasher) {
    phone_lab::InjectFault("CreateVarnUsbFlash", 6);
    // The fault is used up by this call, so the next creation works again.
    EXPECT_EQ(CreateVarnUsbFlash(), nullptr);
    VarnUsbFlash* flasher = CreateVarnUsbFlash();
    EXPECT_NE(flasher, nullptr);
    ReleaseVarnUsbFlash(flasher);
}

TEST_F(FlashingTest, FaultedReleaseStillReleasesTheFlasher) {
    VarnUsbFlash* flasher = CreateVarnUsbFlash();
    ASSERT_NE(flasher, nullptr);
    // The release returns nothing that could carry the 6, so the fault may show neither as a leak
    // nor as a missing count.
    phone_lab::InjectFault("ReleaseVarnUsbFlash", 6);
    ReleaseVarnUsbFlash(flasher);
    EXPECT_EQ(PhoneLab_LiveFlasherCount(), 0);
    EXPECT_EQ(phone_lab::CallCount("ReleaseVarnUsbFlash"), 1);
}

// ---- clock --------------------------------------------------------------------------

TEST_F(FlashingTest, LabClockSpeedsUpTheRestart) {
    Plugged(1, kPort).Set("restart_ms", 2000);
    Adapter link(kPort);
    auto start = std::chrono::steady_clock::now();
    link.adapter->RestartPhone();
    double realMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // 2000 ms of lab time at factor 100 are 20 ms of real time. The factor of 0.9 lowers the bound
    // to 18 ms to allow for timer inaccuracy.
    EXPECT_GE(realMs, 2000 / kFastLab * 0.9);
    EXPECT_LT(realMs, 2000) << "lab time runs faster than real time";
    EXPECT_EQ(PhoneLab_ClockFactor(), kFastLab);
    phone_lab::Reset();
    EXPECT_EQ(PhoneLab_ClockFactor(), 1) << "reset returns to the setting";
}

class ClockSetting : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(folder_.Created());
        // Points the module folder at the scratch folder, so that the setting is read from the
        // file this test writes.
        rvx::platform::SetModuleFolder(folder_.Path());
    }
    void TearDown() override { rvx::platform::SetModuleFolder(L""); }
    void Write(const std::string& text) {
        // The name is appended directly, so ModuleFolder has to end with a separator.
        rvx::platform::WriteWholeFile(rvx::platform::ModuleFolder() + L"service_module.cfg", text.data(), text.size());
    }
    rvx::platform::test::ScratchFolder folder_{L"clock"};
};

TEST_F(ClockSetting, LabReadsTheModulesClockFactor) {
    EXPECT_EQ(rvx::lab::ReadClockSetting(), 1) << "no file";
    // Blanks, line comments, other keys and both kinds of line end are accepted, and the last of
    // two entries wins. Text that is no number, the values 0.5 and 5000, and a key that merely
    // starts alike all give 1.
    const struct {
        const char* text;
        double factor;
    } cases[] = {
        {"test_clock_factor = 50\n", 50},
        {"# fast\r\naccepted_user_name = x\r\n  test_clock_factor=20 # comment\r\n", 20},
        {"test_clock_factor = 5\ntest_clock_factor = 7\n", 7},
        {"test_clock_factor = fast\n", 1},
        {"test_clock_factor = 0.5\n", 1},
        {"test_clock_factor = 5000\n", 1},
        {"test_clock_factors = 5\n", 1},
    };
    for (const auto& setting : cases) {
        // Replaces the whole file, so each case is read without leftovers from the one before.
        Write(setting.text);
        EXPECT_EQ(rvx::lab::ReadClockSetting(), setting.factor) << setting.text;
    }
}

}  // namespace
