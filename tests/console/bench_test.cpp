// Eight lab phones updated at once, each on a host thread of its own: every
// phone gets its own firmware and only its own progress, none is alerted,
// and a phone that fails or leaves is told apart from the others.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "host/console/runtime/lab_library.h"
#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

constexpr int kPhones = 8;
// Fast clocks, yet the module's flashing bound (600 s, module time) stays
// seconds of real time for eight flashing phones on a loaded machine.
constexpr char kBenchSpeed[] = "200";
constexpr int kFieldSize = 512;
// Two phones of each model the module serves: phones of one model must
// never be flashed with each other's packages.
const char* const kModels[] = {"Orvel M10(QH-101)", "Orvel M10i(QH-102)", "C21-1(QH-103)", "X21-0(QH-104)"};

// Each phone flashes at a pace of its own, so reports of one phone handed
// to another's sink would run backwards there.
std::string EightPhoneLab(const std::map<int, std::string>& extra = {}) {
    std::string lab;
    for (int phone = 1; phone <= kPhones; ++phone) {
        lab += "[phone " + std::to_string(phone) + "]\nmodel = " + kModels[(phone - 1) % 4] + "\n";
        lab += "flash_status_ms = " + std::to_string(200 * phone) + "\n";
        auto more = extra.find(phone);
        if (more != extra.end()) lab += more->second;
        lab += "\n";
    }
    return lab;
}

std::string LabField(int phone, const char* key) {
    char buffer[kFieldSize] = {};
    if (Lab().getField(phone, key, buffer, kFieldSize) != PHONE_LAB_OK) return {};
    return buffer;
}

// The document's entry of lab phone `phone`, found by its IMEI.
Json EntryOfLabPhone(const Json& document, int phone) {
    std::string imei = LabField(phone, "imei");
    for (const Json& entry : document.at("phones"))
        if (entry.at("imei") == imei) return entry;
    return nullptr;
}

// The progress reports each connection's sink passed on, in order.
std::map<std::string, std::vector<Json>> ProgressByConnection(const ConsoleRun& run) {
    std::map<std::string, std::vector<Json>> progress;
    for (const Json& event : run.ErrorEvents())
        if (event.contains("progress")) progress[event["progress"]["connection"]].push_back(event["progress"]);
    return progress;
}

constexpr int kActWaitMs = 60000;

// A console run and whether what the test did meanwhile took.
struct ActedRun {
    ConsoleRun run;
    bool acted = false;
};

// Runs the console with `args` on a thread of its own and, once lab phone
// `phone` is in `mode`, does `act` (true when it took), within a minute.
ActedRun RunActingWhenLabPhoneIs(const std::vector<std::string>& args, int phone, const std::string& mode,
                                 const std::function<bool()>& act) {
    Interrupts::Instance().Reset();
    ActedRun result;
    std::thread console([&] { result.run = RunConsoleWith(args); });
    for (int waited = 0; waited < kActWaitMs && !result.acted; ++waited) {
        if (LabLoaded() && LabField(phone, "mode") == mode) result.acted = act();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    console.join();
    return result;
}

std::size_t AlertEvents(const ConsoleRun& run) {
    std::size_t alerts = 0;
    for (const Json& event : run.ErrorEvents()) alerts += event.contains("alert") ? 1 : 0;
    return alerts;
}

class EightPhones : public testing::Test {
protected:
    ConsoleRun Update(const std::string& labText) {
        folder_.Write(L"lab.cfg", labText);
        return RunConsoleWith(BenchArgs());
    }
    std::vector<std::string> BenchArgs() const {
        return {"--speed", kBenchSpeed, "--json", "--lab", LabPath(), "--all", "update"};
    }
    std::string LabPath() const { return platform::WideToUtf8(folder_ / L"lab.cfg"); }

    ScratchFolder folder_;
};

TEST_F(EightPhones, AllSucceedEachWithItsOwnFirmwareItsOwnProgressAndNoAlert) {
    ConsoleRun run = Update(EightPhoneLab());
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("phones").size(), static_cast<std::size_t>(kPhones)) << run.out;
    EXPECT_EQ(document.at("alerts_during_run"), 0);
    EXPECT_EQ(AlertEvents(run), 0u) << "an update's own restart gives no alert";

    std::map<std::string, std::vector<Json>> progress = ProgressByConnection(run);
    for (int phone = 1; phone <= kPhones; ++phone) {
        SCOPED_TRACE("lab phone " + std::to_string(phone));
        Json entry = EntryOfLabPhone(document, phone);
        ASSERT_FALSE(entry.is_null()) << run.out;
        EXPECT_EQ(entry.at("result").at("code"), 0);
        EXPECT_EQ(entry.at("result").at("operation"), "UpdatePhone");
        EXPECT_EQ(entry.at("ended_on"), entry.at("slot"));
        const std::string newest = entry.at("record").at("newest_offer");
        EXPECT_EQ(entry.at("version_after"), newest);
        EXPECT_EQ(LabField(phone, "sw_version"), newest);
        EXPECT_NE(LabField(phone, "flashed_file.0").find("_" + newest + "_01.bin"), std::string::npos)
            << "flashed " << LabField(phone, "flashed_file.0");

        const std::vector<Json>& reports = progress[entry.at("slot")];
        ASSERT_GE(reports.size(), 3u) << run.err;
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_GE(reports[i].at("value1"), reports[i - 1].at("value1")) << "a report of another phone";
        EXPECT_EQ(reports.back().at("value1"), 100);
    }
    EXPECT_EQ(progress.size(), static_cast<std::size_t>(kPhones)) << "reports only on the phones' own connections";
}

TEST_F(EightPhones, OneFailingItsFlashMidwayFailsAloneAndTheRunExitsWithOne) {
    ConsoleRun run = Update(EightPhoneLab({{4, "flash_fail_after = 3\n"}}));
    EXPECT_EQ(run.status, kExitOperationFailed) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("phones").size(), static_cast<std::size_t>(kPhones)) << run.out;
    for (int phone = 1; phone <= kPhones; ++phone) {
        SCOPED_TRACE("lab phone " + std::to_string(phone));
        Json entry = EntryOfLabPhone(document, phone);
        ASSERT_FALSE(entry.is_null()) << run.out;
        EXPECT_EQ(entry.at("left"), false);
        if (phone == 4) {
            EXPECT_NE(entry.at("result").at("code"), 0);
            EXPECT_EQ(entry.at("version_after"), entry.at("version_before"));
        } else {
            EXPECT_EQ(entry.at("result").at("code"), 0);
            EXPECT_EQ(entry.at("version_after"), entry.at("record").at("newest_offer"));
        }
    }
}

// Lab phone 5 is pulled out while it flashes (slowly enough to be caught
// at it) and stays away; the others go on.
TEST_F(EightPhones, OneLeavingMidUpdateIsReportedAsLeftAndTheOthersGoOn) {
    folder_.Write(L"lab.cfg", EightPhoneLab({{5, "flash_status_ms = 20000\n"}}));
    auto [run, pulled] = RunActingWhenLabPhoneIs(BenchArgs(), 5, "flashing",
                                                 [] { return Lab().setField(5, "present", "0") == PHONE_LAB_OK; });
    ASSERT_TRUE(pulled) << "lab phone 5 never flashed";
    EXPECT_EQ(run.status, kExitOperationFailed) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("phones").size(), static_cast<std::size_t>(kPhones)) << run.out;
    for (int phone = 1; phone <= kPhones; ++phone) {
        SCOPED_TRACE("lab phone " + std::to_string(phone));
        Json entry = EntryOfLabPhone(document, phone);
        ASSERT_FALSE(entry.is_null()) << run.out;
        EXPECT_EQ(entry.at("left"), phone == 5);
        if (phone != 5) {
            EXPECT_EQ(entry.at("result").at("code"), 0);
            EXPECT_EQ(entry.at("ended_on"), entry.at("slot"));
        }
    }
}

TEST(SeveralPhones, AllListsThePhonesTheModuleDoesNotServeAsSkipped) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "--all", "info"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("skipped").size(), 1u) << run.out;
    EXPECT_EQ(document.at("skipped")[0].at("slot"), "USB 67");
    EXPECT_NE(document.at("skipped")[0].at("reason").get<std::string>().find("302"), std::string::npos);
    EXPECT_EQ(document.at("phones").size(), 2u);
}

// Named slots run as given, even one without a phone: its run fails as a
// single-phone run of it would, and so does the whole run.
TEST(SeveralPhones, NamedSlotsRunAsGivenAndOneWithoutAPhoneFailsTheRun) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "selftest", "65", "USB 66", "70"}));
    EXPECT_EQ(run.status, kExitOperationFailed) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("phones").size(), 3u) << run.out;
    EXPECT_EQ(document.at("phones")[0].at("result").at("code"), 0);
    EXPECT_EQ(document.at("phones")[1].at("result").at("code"), 0);
    EXPECT_EQ(document.at("phones")[2].at("slot"), "USB 70");
    EXPECT_EQ(document.at("phones")[2].at("result").at("code"), 302);
}

TEST(SeveralPhones, AllGoesOnlyWithACommandOnPhones) {
    ConsoleRun run = RunConsoleWith(Fast({"--all", "models"}));
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find("--all goes with a command on phones"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rvx::console::test

namespace rvx::console::test {
namespace {

// The bench log holds the run's events, time-stamped, and the module's own
// debug lines, which on Windows reach no terminal otherwise.
TEST(BenchLog, HoldsTheRunsEventsAndTheModulesDebugLines) {
    ScratchFolder folder;
    const std::string log = platform::WideToUtf8(folder / L"bench.log");
    ConsoleRun run = RunConsoleWith(Fast({"--log", log, "update", "65", "66"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    std::vector<char> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder / L"bench.log", bytes));
    const std::string text(bytes.begin(), bytes.end());
    const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (command|out|err|module|exit): )");
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_search(line, stamped)) << line;
    EXPECT_GT(count, 10u);
    EXPECT_NE(text.find("command: rvx-console --speed 1000 --log"), std::string::npos) << text;
    EXPECT_NE(text.find("out:   USB 66  100%  Flash Succeed"), std::string::npos) << text;
    EXPECT_NE(text.find("module: [ServiceModule00006]"), std::string::npos) << text;
    EXPECT_NE(text.find("exit: 0"), std::string::npos) << text;
}

}  // namespace
}  // namespace rvx::console::test

namespace rvx::console::test {
namespace {

// Lab phone 1 comes back from its update on another port, late; meanwhile
// lab phone 3, of the same model, is plugged in and takes the slot phone 1
// left. The row follows phone 1 by its IMEI to where it came back, and
// phone 3 is neither read as phone 1 nor flashed.
TEST(SeveralPhones, APhoneBackOnAnotherSlotIsFollowedByItsImeiNotTakenForTheNewcomer) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg",
                 "[phone 1]\nmodel = Orvel M10(QH-101)\nflash_status_ms = 200\nport_after_flash = 40\n"
                 "reboot_ms = 40000\n\n"
                 "[phone 2]\nmodel = C21-1(QH-103)\nflash_status_ms = 200\n\n"
                 "[phone 3]\nmodel = Orvel M10(QH-101)\npresent = 0\n");
    const std::string lab = platform::WideToUtf8(folder / L"lab.cfg");
    auto [run, plugged] =
        RunActingWhenLabPhoneIs({"--speed", kBenchSpeed, "--json", "--lab", lab, "update", "65", "66"}, 1, "rebooting",
                                [] { return Lab().setField(3, "present", "1") == PHONE_LAB_OK; });
    ASSERT_TRUE(plugged) << "lab phone 1 never rebooted";
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    Json first = EntryOfLabPhone(document, 1);
    ASSERT_FALSE(first.is_null()) << run.out;
    EXPECT_EQ(first.at("slot"), "USB 65");
    EXPECT_NE(first.at("ended_on"), "USB 65") << "phone 3 took USB 65: " << run.err;
    EXPECT_NE(first.at("ended_on"), "");
    EXPECT_EQ(first.at("version_after"), first.at("record").at("newest_offer"));
    EXPECT_TRUE(EntryOfLabPhone(document, 3).is_null());
    EXPECT_EQ(LabField(3, "flashed_file.0"), "") << "phone 3 was flashed";
    EXPECT_EQ(LabField(3, "sw_version"), "10.1.3");
}

}  // namespace
}  // namespace rvx::console::test

namespace rvx::console::test {
namespace {

// Ctrl-C while eight phones flash: the updates end as the module lets them
// (an interface call cannot be cancelled), the summary still comes, 130.
TEST(SeveralPhones, CtrlCLetsTheRunningUpdatesEndAndStillGivesTheSummary) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg", EightPhoneLab({{1, "flash_status_ms = 5000\n"}}));
    const std::string lab = platform::WideToUtf8(folder / L"lab.cfg");
    auto [run, interrupted] =
        RunActingWhenLabPhoneIs({"--speed", kBenchSpeed, "--json", "--lab", lab, "--all", "update"}, 1, "flashing", [] {
            Interrupts::Instance().OnInterrupt();
            return true;
        });
    ASSERT_TRUE(interrupted) << "lab phone 1 never flashed";
    EXPECT_EQ(run.status, kExitInterrupted) << run.out << run.err;
    Json document = run.Document();
    ASSERT_EQ(document.at("phones").size(), static_cast<std::size_t>(kPhones)) << run.out;
    Json first = EntryOfLabPhone(document, 1);
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first.at("result").at("operation"), "UpdatePhone") << "the running update ended as the module let it";
    EXPECT_EQ(first.at("result").at("code"), 0);
}

}  // namespace
}  // namespace rvx::console::test
