// The flash consoles and the phone update's package rules, without phones:
// the progress bands, the version choice, flash file names, the debug
// console's prefixes, and a flash console over a flashing library that does
// not wait for its own callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "product/flashing/debug_console.h"
#include "product/flashing/flash_console.h"
#include "product/rules/package_choice.h"
#include "values/firmware.h"

namespace rvx {
namespace {

// The three stages share one bar: 0 to 10, 10 to 65 and 65 to 95. Fractions are cut off, not
// rounded: stage 1 at 30 percent is 10 + 55 * 0.3 = 26.5, shown as 26. Each stage begins on the
// value where the previous one ended, so the bar never jumps back.
TEST(FlashProgress, TheBandsOfEachStage) {
    const int expected[3][11] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {10, 15, 21, 26, 32, 37, 43, 48, 54, 59, 65},
        {65, 68, 71, 74, 77, 80, 83, 86, 89, 92, 95},
    };
    for (int stage = 0; stage < 3; ++stage)
        for (int step = 0; step <= 10; ++step)
            EXPECT_EQ(FlashOverallProgress(stage, step * 10), expected[stage][step]) << stage << " " << step * 10;
    // Stages past the last band stay at 95 whatever their own percentage, so this function does
    // not report 100 for them.
    for (int stage : {3, 4, 40}) EXPECT_EQ(FlashOverallProgress(stage, 50), 95);
}

// An exact match must be sought through the whole list before any partial one is accepted.
// Searching for "1.0" in a single pass would stop at index 0, since "QH102_11.0" contains it, and
// pick the wrong package.
TEST(PackageChoice, AnExactIdOrDescriptionWinsOverAnEarlierSubstring) {
    CFirmwareVersionList versions;
    versions.Add(L"11.0", L"11.0", L"C", L"QH102_11.0");
    versions.Add(L"1.0", L"1.0", L"C", L"QH102_1.0");
    versions.Add(L"2.0", L"2.0", L"C", L"QH102_2.0");
    const struct {
        const wchar_t* id;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {L"1.0", 1},        // the id itself, though "QH102_11.0" contains it
        {L"QH102_1.0", 1},  // the description (GetFirmwareUpdateInfo's id)
        {L"", 0},           // contained in every description: the first
        {L"_2", 2},         // only a part of one description
        {L"1", 0},          // a part of two: the first of them
        {L"3.0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFirmwareVersion(&versions, c.id), c.chosen) << platform::WideToUtf8(c.id);
    CFirmwareVersionList empty;
    // No list and an empty list both give no choice, even for the empty id that would otherwise
    // take the first entry.
    EXPECT_EQ(ChooseFirmwareVersion(&empty, L""), std::nullopt);
    EXPECT_EQ(ChooseFirmwareVersion(nullptr, L""), std::nullopt);
}

TEST(PackageChoice, PackageFileNames) {
    EXPECT_EQ(PackageFileName(L"QH-102", L"10.1"), L"QH102_10.1.vpl");
    // Only the first hyphen is removed from the designator: "A-B-C" becomes "AB-C".
    EXPECT_EQ(PackageFileName(L"A-B-C", L"1"), L"AB-C_1.vpl");
    EXPECT_EQ(PackageFileName(L"", L"1"), L"_1.vpl");
    EXPECT_EQ(PackageFileNameWithProductCode(L"QH-102", L"059A001", L"10.1"), L"QH102_059A001_10.1.vpl");
}

// Both kinds of slash separate parts on every platform and come out as the platform's own
// separator. A part that is exactly ".." rejects the whole name, even in "sub/..", while "..a.bin"
// is an ordinary file name. A leading slash or a colon anywhere is refused too.
TEST(PackageChoice, FlashFileNamesStayInsideThePackageFolder) {
    // The folder already ends in a separator, so the expected paths are plain concatenations.
    const std::wstring folder = L"F" + std::wstring(1, platform::kPathSeparator);
    const std::wstring sep(1, platform::kPathSeparator);
    const struct {
        const wchar_t* name;
        std::optional<std::wstring> path;
    } cases[] = {
        {L"a.bin", folder + L"a.bin"},
        {L"sub/a.bin", folder + L"sub" + sep + L"a.bin"},
        {L"sub\\deeper\\a.bin", folder + L"sub" + sep + L"deeper" + sep + L"a.bin"},
        {L"..a.bin", folder + L"..a.bin"},
        {L"./a.bin", folder + L"." + sep + L"a.bin"},
        {L"", std::nullopt},
        {L"..", std::nullopt},
        {L"../a.bin", std::nullopt},
        {L"sub\\..\\a.bin", std::nullopt},
        {L"sub/..", std::nullopt},
        {L"/etc/passwd", std::nullopt},
        {L"\\Windows\\a.bin", std::nullopt},
        {L"\\\\server\\share\\a.bin", std::nullopt},
        {L"C:\\a.bin", std::nullopt},
        {L"C:a.bin", std::nullopt},
        {L"a.bin:stream", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FlashFilePath(folder, c.name), c.path) << platform::WideToUtf8(c.name);
}

TEST(DebugConsole, EachKindWithItsPrefix) {
    platform::DebugCapture debug;
    DebugConsole console;
    // The range runs past the known kinds at both ends: nine calls leave five lines, so the other
    // four kinds must print nothing.
    for (int kind = -1; kind <= 7; ++kind) console.OnEvent(kind, L"x");
    // A null text prints the prefix alone. The status call after it adds no line.
    console.OnEvent(EError, nullptr);
    console.OnStatus(1);
    EXPECT_EQ(debug.Lines(), (std::vector<std::wstring>{
                                 L"\r\nEventListener::EUsbConnectedx",
                                 L"\r\nEventListener::EMessagex",
                                 L"\r\nEventListener::EDebugx",
                                 L"\r\nEventListener::EErrorx",
                                 L"\r\nEventListener::EDeviceDebugx",
                                 L"\r\nEventListener::EError",
                             }));
}

// A flashing library that lists one port per name given ("port:" and the
// name; then "twin:" and the name for each twin), opens any of them, and
// leaves its callbacks to the test. Its first OpenDevice and its CloseDevice
// can be held, and it never waits for a callback running on another thread.
class FakeFlasher final : public VarnUsbFlash {
public:
    // Starts by clearing the sink, so repeated listings do not pile up. The names are read without
    // the lock, so a test must set them while no callback is running on another thread.
    int GetPortInfo(PortInfoSink* ports) override {
        ports->Clear();
        for (const std::wstring& name : names) ports->Add((L"port:" + name).c_str(), name.c_str());
        for (const std::wstring& name : twins) ports->Add((L"twin:" + name).c_str(), name.c_str());
        return 0;
    }
    // The call is recorded before it blocks, which lets WaitForOpen return while the call is still
    // inside. Only the first open can be held: a wrong second one goes straight through and shows
    // up as an extra entry instead of hanging the test.
    int OpenDevice(const wchar_t* text) override {
        std::unique_lock<std::mutex> guard(lock);
        opened.push_back(text);
        changed.notify_all();
        if (opened.size() == 1) changed.wait(guard, [this] { return !holdOpen; });
        return 0;
    }
    void WaitForOpen() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !opened.empty(); });
    }
    void ReleaseOpen() {
        std::lock_guard<std::mutex> guard(lock);
        holdOpen = false;
        changed.notify_all();
    }
    // Returns a copy made under the lock, so a test can read it while another thread may still be
    // opening.
    std::vector<std::wstring> Opened() {
        std::lock_guard<std::mutex> guard(lock);
        return opened;
    }
    // Copies the set, so that a test can inspect it after the console has gone. The listener is
    // ignored: progress and results come from the test calling OnStatus and OnEvent itself.
    int FlashDevice(const VarnFlashFiles* set, EventListener*) override {
        std::lock_guard<std::mutex> guard(lock);
        files = *set;
        return flashResult;
    }
    // Counts first and blocks afterwards, so WaitForClose can return with the caller still inside.
    // Unlike the open, each close made while holdClose is set is held.
    int CloseDevice() override {
        std::unique_lock<std::mutex> guard(lock);
        ++closes;
        changed.notify_all();
        changed.wait(guard, [this] { return !holdClose; });
        return 0;
    }
    int Closes() {
        std::lock_guard<std::mutex> guard(lock);
        return closes;
    }
    void ReleaseClose() {
        std::lock_guard<std::mutex> guard(lock);
        holdClose = false;
        changed.notify_all();
    }
    void WaitForClose() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return closes > 0; });
    }

    std::vector<std::wstring> names;
    std::vector<std::wstring> twins;
    std::vector<std::wstring> opened;
    // Starts zeroed, so an inUse of 0 in the first entry shows that no set was ever handed over.
    VarnFlashFiles files{};
    int flashResult = 0;
    bool holdOpen = false;
    bool holdClose = false;
    int closes = 0;
    std::mutex lock;
    std::condition_variable changed;
};

class FakeFlashCalls final : public FlashCalls {
public:
    // Hands out a member, not a new object, so releasing must not delete it and is merely counted.
    // The calls object therefore has to outlive the consoles built on it.
    VarnUsbFlash* CreateFlasher() override { return &flasher; }
    void ReleaseFlasher(VarnUsbFlash*) override { ++releases; }
    int ListenMessages(EventListener*) override { return 0; }
    int CancelListenMessages(EventListener*) override { return 0; }
    int ListenForUsb(EventListener*) override {
        ++listens;
        return listenResult;
    }
    int CancelListenForUsb(EventListener*) override {
        ++cancels;
        return 0;
    }

    FakeFlasher flasher;
    std::atomic<int> releases{0}, listens{0}, cancels{0};
    int listenResult = 0;
};

// Twelve is the smallest number that flashes: a test below removes one and the run ends without
// it.
std::vector<std::wstring> TwelveFiles() {
    std::vector<std::wstring> files;
    for (int i = 0; i < 12; ++i) files.push_back(L"file" + std::to_wstring(i));
    return files;
}

TEST(FlashConsole, FindsALongDeviceNameWholeAndFillsTheFileSet) {
    FakeFlashCalls calls;
    const std::wstring name = L"OrvelDevice1 of the bench, far too long for twenty";
    // Two decoys stand before the real port: one is the name cut to 19 characters, the other is
    // the name with a character added. Comparing only a prefix, in either direction, would open
    // one of them.
    calls.flasher.names = {name.substr(0, 19), name + L"2", name};
    std::vector<std::wstring> files = TwelveFiles();
    // One file more than the set takes; it is expected to be ignored and not to land in the slot
    // left free.
    files.push_back(L"thirteenth");
    {
        FlashConsole console(calls);
        console.Prepare(nullptr, &files, true, name);
        console.OnEvent(EUsbConnected, L"");
        EXPECT_EQ(calls.flasher.opened, (std::vector<std::wstring>{L"port:" + name}));
        EXPECT_EQ(calls.cancels.load(), 1) << "notices end once the port is open";
        // Flashing was started but no status has arrived, so the run has not ended.
        EXPECT_FALSE(console.WaitForEnd(0));
    }
    const VarnFlashFiles& set = calls.flasher.files;
    // Position is the file's place in the list and value is its slot in the set: file 1 goes to
    // slot 3, and file 9 to slot 2. Slot 10 appears nowhere, which is why it is checked as unused
    // below.
    const int slots[12] = {0, 3, 1, 4, 8, 9, 5, 6, 7, 2, 11, 12};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(std::wstring(set.entries[slots[i]].path), files[static_cast<std::size_t>(i)]);
        EXPECT_EQ(set.entries[slots[i]].inUse, 1);
    }
    EXPECT_EQ(set.entries[10].inUse, 0);
    EXPECT_EQ(set.entries[10].path[0], L'\0');
    EXPECT_EQ(set.entries[3].value1, 0);
    EXPECT_EQ(set.entries[3].value2, 0xBE00008);
    EXPECT_EQ(set.notRefurbish, 0);
    EXPECT_EQ(set.alwaysOne, 1);
    EXPECT_EQ(set.alwaysZero, 0);
    EXPECT_EQ(calls.flasher.Closes(), 1) << "the console goes with its device closed";
    EXPECT_EQ(calls.releases.load(), 1);
}

TEST(FlashConsole, FinishedThenFailedKeepsTheSuccessAndClosesAgain) {
    FakeFlashCalls calls;
    std::vector<std::wstring> files = TwelveFiles();
    FlashConsole console(calls);
    console.Prepare(nullptr, &files, false, L"d");
    // Status 1 ends the run as a success and status 2 as a failure, but a success once recorded is
    // not taken back. Both close the device, although this test never opened one, hence the count
    // of 2.
    console.OnStatus(1);
    EXPECT_TRUE(console.WaitForEnd(0));
    EXPECT_TRUE(console.Succeeded());
    console.OnStatus(2);
    EXPECT_TRUE(console.Succeeded());
    EXPECT_EQ(calls.flasher.Closes(), 2);
}

TEST(FlashConsole, TooFewFilesEndTheRunWithoutFlashing) {
    FakeFlashCalls calls;
    calls.flasher.names = {L"d"};
    std::vector<std::wstring> files = TwelveFiles();
    // Eleven files are left. The port is still found and opened, so the console has to close it
    // again when it gives up.
    files.pop_back();
    FlashConsole console(calls);
    console.Prepare(nullptr, &files, false, L"d");
    console.OnEvent(EUsbConnected, L"");
    EXPECT_TRUE(console.WaitForEnd(0));
    EXPECT_FALSE(console.Succeeded());
    EXPECT_EQ(calls.flasher.files.entries[0].inUse, 0) << "FlashDevice was not called";
    EXPECT_EQ(calls.flasher.Closes(), 1);
}

// The library's last status is still inside the console (its CloseDevice
// held) when the update lets the console go: the console waits for it, and
// a status after that does nothing.
TEST(FlashConsole, GoesOnlyOnceNoCallbackOfItRuns) {
    FakeFlashCalls calls;
    calls.flasher.holdClose = true;
    std::vector<std::wstring> files = TwelveFiles();
    auto console = std::make_unique<FlashConsole>(calls);
    console->Prepare(nullptr, &files, false, L"d");
    // A plain pointer taken beforehand, because the other thread empties the unique_ptr while this
    // callback is still using the console.
    FlashConsole* listener = console.get();
    std::thread library([listener] { listener->OnStatus(1); });
    // Ensures that the callback is inside the console before destruction begins; without it the
    // console could be gone before OnStatus was even called.
    calls.flasher.WaitForClose();

    std::atomic<bool> gone{false};
    std::thread update([&] {
        console.reset();
        gone = true;
    });
    // Gives a destructor that does not wait time to finish. A slow machine could hide such an
    // error here, but cannot make a correct console fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gone.load()) << "destroyed while a callback still ran";
    // Must come before the joins: the callback is held in CloseDevice and the destructor waits for
    // the callback, so neither thread could end.
    calls.flasher.ReleaseClose();
    library.join();
    update.join();
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(calls.releases.load(), 1);
}

// A library that sends its notices on two threads: the second arrives while
// the first is still opening the device, and must not open it again.
TEST(FlashConsole, TwoNoticesAtOnceOpenTheDeviceOnce) {
    FakeFlashCalls calls;
    calls.flasher.names = {L"d"};
    calls.flasher.holdOpen = true;
    std::vector<std::wstring> files = TwelveFiles();
    FlashConsole console(calls);
    console.Prepare(nullptr, &files, false, L"d");
    std::thread first([&] { console.OnEvent(EUsbConnected, L""); });
    calls.flasher.WaitForOpen();
    // Runs on the test's own thread and must return while the first open is still held; if it
    // waited for that open, the release below would never be reached.
    console.OnEvent(EUsbConnected, L"");
    calls.flasher.ReleaseOpen();
    first.join();
    EXPECT_EQ(calls.flasher.Opened(), (std::vector<std::wstring>{L"port:d"}));
    EXPECT_TRUE(console.DeviceOpened());
    EXPECT_EQ(calls.cancels.load(), 1);
}

// Two ports carry the console's device name: it cannot tell which phone is
// its own and opens neither, until every port but one is another update's.
TEST(FlashConsole, OpensOnlyThePortOfItsNameThatNoOtherUpdateHolds) {
    FakeFlashCalls calls;
    calls.flasher.names = {L"d"};
    calls.flasher.twins = {L"d"};
    std::vector<std::wstring> files = TwelveFiles();
    FlashConsole console(calls);
    console.Prepare(nullptr, &files, false, L"d");
    // Started before the notice, so that the waiting message it causes is captured.
    platform::DebugCapture debug;
    console.OnEvent(EUsbConnected, L"");
    EXPECT_TRUE(calls.flasher.Opened().empty());
    EXPECT_TRUE(debug.Contains(
        L"[ServiceModule00006]More than one phone in flashing mode carries this device name: waiting ! "));

    FlashPortClaims claims;
    FlashPortClaims::Turn other = claims.Enter(L"d", 0);
    std::wstring held;
    ASSERT_EQ(other.ClaimPort({L"twin:d"}, held), FlashPortClaims::Pick::Claimed);
    // Without this the next Enter, which allows no waiting time, would be refused: a turn with an
    // unopened port blocks others of the same name.
    other.Opened();
    FlashPortClaims::Turn own = claims.Enter(L"d", 0);
    ASSERT_TRUE(own.Held());
    console.UsePortClaims(&own);
    // The same two ports are listed as before, but the twin is now held by the other turn, which
    // leaves a single candidate and lets the console open it.
    console.OnEvent(EUsbConnected, L"");
    EXPECT_EQ(calls.flasher.Opened(), (std::vector<std::wstring>{L"port:d"}));
}

// A phone back in flashing mode before the console subscribed: its notice
// reached nobody, so the subscription itself finds it; only a port of the
// console's name, and only once the subscription took.
struct ListedAtSubscription {
    const char* what;
    std::vector<std::wstring> names;
    // A value other than 0 makes ListenForUsb fail, and the console must then leave even a
    // matching port closed.
    int listenResult;
    std::vector<std::wstring> opened;
};

TEST(FlashConsole, APhoneListedWhenItSubscribesIsOpenedWithoutANotice) {
    const ListedAtSubscription cases[] = {
        {"its own port", {L"e", L"d"}, 0, {L"port:d"}},
        {"another name's port", {L"e"}, 0, {}},
        {"a failed subscription", {L"d"}, 1, {}},
    };
    for (const ListedAtSubscription& c : cases) {
        FakeFlashCalls calls;
        calls.flasher.names = c.names;
        calls.listenResult = c.listenResult;
        std::vector<std::wstring> files = TwelveFiles();
        FlashConsole console(calls);
        console.Prepare(nullptr, &files, false, L"d");
        // No OnEvent follows, so whatever is opened was found by the subscription itself.
        console.ListenForUsb();
        EXPECT_EQ(calls.flasher.Opened(), c.opened) << c.what;
        console.Finish();
    }
}

TEST(FlashConsole, AfterFinishCallbacksDoNothing) {
    FakeFlashCalls calls;
    std::vector<std::wstring> files = TwelveFiles();
    FlashConsole console(calls);
    console.Prepare(nullptr, &files, false, L"d");
    console.ListenForUsb();
    // Ends the subscription, which accounts for the single cancel below. With no device opened it
    // has nothing to close, whereas a status of 1 or 2 closes regardless.
    console.Finish();
    calls.flasher.names = {L"d"};  // in flashing mode only after the console finished
    console.OnEvent(EUsbConnected, L"");
    console.OnStatus(1);
    EXPECT_TRUE(calls.flasher.opened.empty());
    EXPECT_FALSE(console.Succeeded());
    EXPECT_EQ(calls.flasher.Closes(), 0) << "nothing was open";
    EXPECT_EQ(calls.listens.load(), 1);
    EXPECT_EQ(calls.cancels.load(), 1);
}

}  // namespace
}  // namespace rvx
