// The extended manufacturer interface without phones.
#include <atomic>
#include <chrono>
#include <thread>

#include "module/core/manufacturer_ext.h"
#include "settings_queue/settings_queue.h"
#include "tests/module/module_fixture.h"

namespace rvx::moduletest {
namespace {

using hostobj::HostBinary;
using hostobj::HostSessionParameters;
using hostobj::HostSettingsFile;
using hostobj::HostString;

// Tests the extended interface with no phone attached: the stored session, the settings file
// queue, the firmware filter, the version comparison and the answers of the product operations.
// Make creates objects through the export and remembers them, and TearDown deletes them before the
// base fixture goes down. Queue and filter belong to ModuleRuntime, not to an object, so the tests
// read them through Queue() and two objects change the same ones.
class ManufacturerExtTest : public ModuleTest {
protected:
    CPelmManufacturerExt& Make() {
        objects_.push_back(static_cast<CPelmManufacturerExt*>(CreateManufacturerInterfaceExt(&host)));
        // The reference stays good when Make is called again, because the vector holds pointers
        // and only those move.
        return *objects_.back();
    }
    void TearDown() override {
        for (auto* object : objects_) DeleteManufacturerInterfaceExt(object);
        ModuleTest::TearDown();
    }
    SettingsFileQueue& Queue() { return ModuleRuntime::Instance().Queue(); }
    std::vector<CPelmManufacturerExt*> objects_;
};

TEST_F(ManufacturerExtTest, InitializeStoresFolderAndSession) {
    CPelmManufacturerExt& object = Make();
    HostSessionParameters session(L"AT", L"de", 3);
    EXPECT_EQ(object.Initialize(&session, nullptr), 101);
    EXPECT_EQ(object.WorkingFolder(), L"");
    // A missing session answers 101 as well, yet the folder has been stored: a failed call is not
    // without effect.
    EXPECT_EQ(object.Initialize(nullptr, L"kept"), 101);
    EXPECT_EQ(object.WorkingFolder(), L"kept");
    EXPECT_EQ(object.Initialize(&session, L"folder"), 0);
    EXPECT_STREQ(object.SessionParameters().GetLanguage(), L"de");
    EXPECT_EQ(object.SessionParameters().GetNumber(), 3);
}

TEST_F(ManufacturerExtTest, QueueGrowsInOrderAndAnEmptyPathClearsIt) {
    CPelmManufacturerExt& object = Make();
    // The path decides, not the name: with an empty path the file is a request to clear and is not
    // queued itself.
    HostSettingsFile empty(L"ignored", L"");
    EXPECT_EQ(object.QueueSettingsFile(nullptr, nullptr, &empty), 0);
    EXPECT_EQ(Queue().Size(), 0u);

    HostSettingsFile files[] = {{L"one", L"p1"}, {L"two", L"p2"}, {L"three", L"p3"}};
    for (auto& file : files) EXPECT_EQ(object.QueueSettingsFile(nullptr, nullptr, &file), 0);
    // The queue holds its own copy of the name, so renaming the host's file afterwards does not
    // reach the entry.
    files[0].SetName(L"changed later");
    auto entries = Queue().Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, L"one");
    EXPECT_EQ(entries[2].path, L"p3");

    EXPECT_EQ(object.QueueSettingsFile(nullptr, nullptr, &empty), 0);
    EXPECT_EQ(Queue().Size(), 0u);
    EXPECT_EQ(object.QueueSettingsFile(nullptr, nullptr, nullptr), 101);
}

TEST_F(ManufacturerExtTest, TheFirmwareFilterIsModuleWide) {
    // Both values are -1 until the host sets a filter.
    EXPECT_EQ(Queue().Filter().versionFilter, -1);
    EXPECT_EQ(Queue().Filter().downgradeEnabled, -1);
    CPelmManufacturerExt& first = Make();
    CPelmManufacturerExt& second = Make();
    EXPECT_EQ(first.SetFirmwareFilter(nullptr, 2, 0), 0);
    EXPECT_EQ(Queue().Filter().versionFilter, 2);
    EXPECT_EQ(Queue().Filter().downgradeEnabled, 0);
    EXPECT_EQ(second.SetFirmwareFilter(nullptr, 5, 1), 0);
    EXPECT_EQ(Queue().Filter().versionFilter, 5);
    EXPECT_EQ(Queue().Filter().downgradeEnabled, 1);
}

// An offer made while the host changes the settings reads the pair of one
// SetFirmwareFilter call, never one value of each.
TEST_F(ManufacturerExtTest, TheFirmwareFilterIsReadAsOnePair) {
    constexpr int kChanges = 200000;
    constexpr auto kAtLeast = std::chrono::milliseconds(200);
    CPelmManufacturerExt& object = Make();
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread host([&] {
        // The same value goes in twice, so whole pairs are 0,0 or 1,1; reading 0,1 or 1,0 means
        // the halves came from two calls.
        for (int value = 0; !stop.load(); value = 1 - value) {
            object.SetFirmwareFilter(nullptr, value, value);
            ++changes;
        }
    });
    while (changes.load() == 0) std::this_thread::yield();
    // Reads while the host changes the pair, until a mixed pair shows or
    // enough changes and time have passed.
    const auto start = std::chrono::steady_clock::now();
    bool mixed = false;
    // Goes on until both bounds are met: 200000 changes alone do not end it before 200 ms have
    // passed, nor the time alone before the changes.
    while (!mixed && (changes.load() < kChanges || std::chrono::steady_clock::now() - start < kAtLeast)) {
        // Both values must come from one Filter() call; two calls could differ quite rightly.
        const FirmwareFilter filter = Queue().Filter();
        mixed = filter.versionFilter != filter.downgradeEnabled;
    }
    // The thread uses this function's locals and must be joined before they go. An assertion that
    // returns early must not come before the join, since destroying a running std::thread ends the
    // program.
    stop = true;
    host.join();
    EXPECT_FALSE(mixed);
}

struct CompareCase {
    const char* first;
    const char* second;
    int expected;
};

TEST_F(ManufacturerExtTest, CompareVersionStringsIsAPlainTextComparison) {
    // "1.10" against "1.9" gives -1 because '1' sorts before '9' at the third character, although
    // 10 is more than 9. A text that is the start of the other sorts first, and byte 0xE9 sorts
    // above 'z', so bytes compare as unsigned.
    const CompareCase cases[] = {
        {"1.10", "1.9", -1}, {"abc", "abc", 0}, {"abd", "abc", 1}, {"ab", "abc", -1},
        {"abc", "ab", 1},    {"", "", 0},       {"\xe9", "z", 1},  {"", "a", -1},
    };
    CPelmManufacturerExt& object = Make();
    for (const CompareCase& c : cases) {
        int result = 99;
        EXPECT_EQ(object.CompareVersionStrings(c.first, c.second, &result), 0);
        EXPECT_EQ(result, c.expected) << c.first << " vs " << c.second;
    }
    int result = 99;
    EXPECT_EQ(object.CompareVersionStrings(nullptr, "a", &result), 101);
    EXPECT_EQ(object.CompareVersionStrings("a", nullptr, &result), 101);
    EXPECT_EQ(object.CompareVersionStrings("a", "a", nullptr), 101);
    // The refused calls have not touched the result.
    EXPECT_EQ(result, 99);
}

TEST_F(ManufacturerExtTest, EveryProductOperationWithoutAPhoneAnswersNoProduct) {
    CPelmManufacturerExt& object = Make();
    HostString out(L"untouched"), error;
    HostBinary a, b;
    HostSettingsFile file(L"n", L"p");
    hostobj::HostModelInfo model;
    // The cast gives the null the same type as the texts, without which the list has no single
    // element type.
    for (const wchar_t* connection : {L"USB 65", L"USB 99", L"", static_cast<const wchar_t*>(nullptr)}) {
        EXPECT_EQ(object.GetPsn(nullptr, connection, &out), 302);
        EXPECT_EQ(object.GetModelInfo(nullptr, nullptr, connection, L"PH-1", &model, &error), 302);
        EXPECT_EQ(object.QueryPsn(nullptr, connection, &out), 302);
        EXPECT_EQ(object.WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection, &error), 302);
        EXPECT_EQ(object.WriteSettingsFile(nullptr, connection, &file, &out), 302);
        EXPECT_EQ(object.ReadSettingsFile(nullptr, connection, &file, &out), 302);
        EXPECT_EQ(object.GetManualTestDefinitions(nullptr, nullptr, connection, nullptr, &a, nullptr), 302);
        EXPECT_EQ(object.RunManualHardwareTest(nullptr, L"c", connection, &a, &b, &error), 302);
    }
    EXPECT_EQ(out.Text(), L"untouched");
    EXPECT_TRUE(model.Calls().Items().empty());
    EXPECT_TRUE(host.Calls().Items().empty());
}

}  // namespace
}  // namespace rvx::moduletest
