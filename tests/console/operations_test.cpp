// Operations that report progress or ask questions, run to their end on the
// built-in lab at a high speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

std::vector<Json> ProgressOf(const ConsoleRun& run, const std::string& operation) {
    std::vector<Json> progress;
    for (const Json& event : run.ErrorEvents())
        if (event.contains("progress") && event["progress"]["operation"] == operation)
            progress.push_back(event["progress"]);
    return progress;
}

TEST(ConsoleOperations, AnUpdateFlashesTheNewestOfferWithProgressThroughItsStages) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "update", "65"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("result").at("code"), 0);
    std::string firmware = document.at("firmware_id");
    ASSERT_FALSE(firmware.empty());
    EXPECT_EQ(document.at("newest_offer"), firmware);
    EXPECT_EQ(document.at("software_version_before"), "10.1.1");
    EXPECT_EQ(document.at("software_version_after"), firmware);

    std::vector<Json> progress = ProgressOf(run, "UpdatePhone");
    ASSERT_GE(progress.size(), 3u) << run.err;
    EXPECT_EQ(progress.back().at("value1"), 100);
    std::vector<std::string> stages;
    for (const Json& report : progress)
        if (!report.at("text").get<std::string>().empty()) stages.push_back(report.at("text"));
    std::sort(stages.begin(), stages.end());
    stages.erase(std::unique(stages.begin(), stages.end()), stages.end());
    EXPECT_GE(stages.size(), 3u) << run.err;
}

TEST(ConsoleOperations, AnUpdateOfAnIdNotOfferedFailsWithItsMeaning) {
    ConsoleRun run = RunConsoleWith(Fast({"update", "--firmware", "99.9.9", "65"}));
    EXPECT_EQ(run.status, kExitOperationFailed) << run.out;
    EXPECT_NE(run.out.find("UpdatePhone:  400 (the firmware package's file list cannot be read)"), std::string::npos)
        << run.out;
}

// The C21-1 on USB 66 runs 10.2.1, the first version offered; the newest
// offer, 20.2.2_PROD, is what an update without --firmware flashes.
TEST(ConsoleOperations, AnUpdateWithoutAnIdFlashesTheNewestOfferNotTheFirst) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "update", "66"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("software_version_before"), "10.2.1");
    EXPECT_EQ(document.at("newest_offer"), "20.2.2_PROD");
    EXPECT_EQ(document.at("firmware_id"), "20.2.2_PROD");
    EXPECT_EQ(document.at("software_version_after"), "20.2.2_PROD");
}

// A phone that runs the newest offer already gets nothing flashed, unless
// --firmware names that version.
TEST(ConsoleOperations, AnUpdateOfAPhoneRunningTheNewestOfferFlashesNothingUnlessNamed) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg", "[phone 1]\nmodel = C21-1(QH-103)\nsw_version = 20.1.2_PROD\nflash_status_ms = 10\n");
    const std::string lab = platform::WideToUtf8(folder / L"lab.cfg");
    ConsoleRun run = RunConsoleWith(Fast({"--json", "--lab", lab, "update"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("newest_offer"), "20.1.2_PROD");
    EXPECT_EQ(document.at("nothing_flashed"), "newest offer installed");
    EXPECT_EQ(document.at("firmware_id"), "");
    EXPECT_FALSE(document.contains("result")) << "UpdatePhone was not called";
    EXPECT_TRUE(ProgressOf(run, "UpdatePhone").empty());

    ConsoleRun plain = RunConsoleWith(Fast({"--lab", lab, "update"}));
    EXPECT_EQ(plain.status, kExitSuccess);
    EXPECT_NE(plain.out.find("the newest offer, 20.1.2_PROD, is installed already: nothing flashed"), std::string::npos)
        << plain.out;

    ConsoleRun named = RunConsoleWith(Fast({"--json", "--lab", lab, "update", "--firmware", "20.1.2_PROD"}));
    ASSERT_EQ(named.status, kExitSuccess) << named.out << named.err;
    EXPECT_EQ(named.Document().at("result").at("code"), 0);
    EXPECT_EQ(named.Document().at("firmware_id"), "20.1.2_PROD");
    EXPECT_FALSE(ProgressOf(named, "UpdatePhone").empty());
}

// After a flash the phone reboots before it answers again: the new version
// is read once it is back.
TEST(ConsoleOperations, AnUpdateReadsTheNewVersionOnceThePhoneIsBackFromItsReboot) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg",
                 "[phone 1]\nmodel = Orvel M10(QH-101)\nsw_version = 10.1.1\nflash_status_ms = 10\n"
                 "reboot_ms = 20000\n");
    ConsoleRun run = RunConsoleWith(Fast({"--json", "--lab", platform::WideToUtf8(folder / L"lab.cfg"), "update"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("software_version_after"), document.at("firmware_id")) << run.out;
}

// UpdatePhone takes an id contained in a description: the console hands it
// the whole id of the one offer named, or says which offers an id names.
TEST(ConsoleOperations, AnIdNamingSeveralOffersIsAUsageError) {
    ConsoleRun run = RunConsoleWith(Fast({"update", "--firmware", "10.2", "66"}));
    EXPECT_EQ(run.status, kExitUsage) << run.out << run.err;
    EXPECT_NE(run.err.find("rvx-console: --firmware \"10.2\" names 2 offers: 10.2.1 (QH103_10.2.1), 10.2.2 "
                           "(QH103_10.2.2); give one offer's whole id with --firmware"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("UpdatePhone:"), std::string::npos) << run.out;

    ConsoleRun unique = RunConsoleWith(Fast({"--json", "update", "--firmware", "0.2.2_P", "66"}));
    ASSERT_EQ(unique.status, kExitSuccess) << unique.out << unique.err;
    EXPECT_EQ(unique.Document().at("firmware_id"), "20.2.2_PROD");
    EXPECT_EQ(unique.Document().at("software_version_after"), "20.2.2_PROD");
}

TEST(ConsoleOperations, PlainProgressLinesWhenStandardOutputIsNoTerminal) {
    ConsoleRun run = RunConsoleWith(Fast({"backup"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_NE(run.out.find(" 100%  "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_NE(run.out.find("BackupUserData:  0 (success)"), std::string::npos);
    EXPECT_NE(run.out.find("backup id:  BID"), std::string::npos) << run.out;
}

TEST(ConsoleOperations, AManualTestReadFromAPipeIsAnsweredYesAndPasses) {
    ScratchFolder saved;
    std::string folder = platform::WideToUtf8(saved.Path());
    ConsoleRun run = RunConsoleWith(Fast({"--save", folder, "manualtest", "--test", "Speaker test"}), "n\nn\n");
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    EXPECT_NE(run.out.find("? Speaker test: Are you hearing clear voice from the speaker? yes"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("outcome:  passed"), std::string::npos) << run.out;
    std::string result = platform::test::ReadBytes(saved / L"ManualTestResult.xml");
    EXPECT_NE(result.find("<result>passed</result>"), std::string::npos) << result;
}

// What the last redraw of the wait named as announced so far.
std::string LastSeen(const std::string& out) {
    const std::string marker = "phones seen so far: ";
    auto at = out.rfind(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    return out.substr(at, out.find('\n', at) - at);
}

// On a terminal the wait names the phones announced so far. A named slot's
// wait ends once its phone is announced; one that stays empty waits until
// the listener has settled, every plugged lab phone seen.
TEST(ConsoleOperations, OnATerminalTheWaitNamesThePhonesSeenSoFar) {
    struct WaitCase {
        std::string slot;
        std::string seen;  // contained in the last line of the wait
        int status;
    };
    const WaitCase cases[] = {
        {"66", "USB 66", kExitSuccess},
        {"68", "USB 65, USB 66, USB 67", kExitOperationFailed},
    };
    for (const WaitCase& c : cases) {
        std::istringstream in;
        std::ostringstream out, err;
        Interrupts::Instance().Reset();
        int status = RunConsole(Fast({"info", c.slot}), Streams{in, out, err, false, true, 100, [](int) {}, "xterm"});
        EXPECT_EQ(status, c.status) << c.slot << out.str() << err.str();
        EXPECT_NE(out.str().find("Waiting for the module's listener to announce the phone on USB " + c.slot),
                  std::string::npos)
            << out.str();
        EXPECT_NE(LastSeen(out.str()).find(c.seen), std::string::npos) << c.slot << ": " << out.str();
    }
}

// The module's sample restore answers 0 whatever the id: the console says so.
TEST(ConsoleOperations, ARestoreSaysTheModuleDoesNotCheckBackupIds) {
    ConsoleRun run = RunConsoleWith(Fast({"restore", "--backup-id", "BOGUS"}));
    EXPECT_EQ(run.status, kExitSuccess) << run.out << run.err;
    EXPECT_NE(run.out.find("RestoreUserData:  0 (success)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("> the module does not check backup ids"), std::string::npos) << run.out;
}

TEST(ConsoleOperations, SettingsFilesWrittenAndReadBack) {
    ScratchFolder folder;
    std::string path = platform::WideToUtf8(folder / L"phone.settings");
    ConsoleRun written = RunConsoleWith(Fast({"settings-file", "write", "--path", path, "--text", "volume=5"}));
    ASSERT_EQ(written.status, kExitSuccess) << written.out << written.err;
    ConsoleRun read = RunConsoleWith(Fast({"--json", "settings-file", "read", "--path", path}));
    ASSERT_EQ(read.status, kExitSuccess) << read.err;
    EXPECT_EQ(read.Document().at("text"), "volume=5");
}

// The module works in its deployment folder, so a relative path option is
// taken from the directory the console was started in before it loads.
struct RelativePathCase {
    std::vector<std::string> args;
    std::wstring written;  // what the run leaves in the start folder; nothing to look for when empty
};

TEST(ConsoleOperations, RelativePathOptionsAreTakenFromTheStartFolder) {
    const std::vector<RelativePathCase> cases = {
        {{"settings-file", "write", "--path", "phone.settings", "--text", "volume=5"}, L"phone.settings"},
        {{"--save", "kept", "selftest"}, platform::WithTrailingSeparator(L"kept") + L"SelfTestResult.xml"},
        // Read from the deployment folder, the file would be missing: no run.
        {{"settings", "write", "--file", "own-settings.xml"}, L""},
    };
    const std::string settings =
        platform::test::ReadBytes(platform::HostExecutableFolder() + L"SettingsDefaultValues.xml");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RelativePathCase& c = cases[i];
        ScratchFolder start(std::to_wstring(i));
        start.Write(L"own-settings.xml", settings);
        ConsoleRun run;
        {
            platform::test::CurrentDirectoryIn inStart(start.Path());
            ASSERT_TRUE(inStart.Entered());
            run = RunConsoleWith(Fast(c.args));
        }
        EXPECT_EQ(run.status, kExitSuccess) << c.args.front() << "\n" << run.out << run.err;
        if (!c.written.empty()) {
            EXPECT_TRUE(platform::FileExists(start / c.written)) << c.args.front();
        }
    }
}

TEST(ConsoleOperations, SettingsDefinitionsHandTheSampleFilesOverAndKeepThem) {
    ScratchFolder saved;
    ConsoleRun run =
        RunConsoleWith(Fast({"--json", "--save", platform::WideToUtf8(saved.Path()), "settings", "definitions"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    Json document = run.Document();
    EXPECT_NE(document.at("definitions").at("content").get<std::string>().find("<settings"), std::string::npos);
    EXPECT_NE(document.at("default_values").at("content").get<std::string>().find("<values"), std::string::npos);
    EXPECT_NE(platform::test::ReadBytes(saved / L"SettingsDefinitions.xml").find("<settings"), std::string::npos);
}

}  // namespace
}  // namespace rvx::console::test
