// Bad input: one clear line naming what is wrong, a non-zero exit, no crash.
#include <gtest/gtest.h>

#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

struct UsageCase {
    std::vector<std::string> args;
    std::string named;  // what the error message names
};

TEST(ConsoleArguments, UsageErrorsNameWhatIsWrongAndExitWithTwo) {
    const UsageCase cases[] = {
        {{"frobnicate"}, "frobnicate"},
        {{"--colour", "models"}, "--colour"},
        {{"info", "--firmware", "1"}, "--firmware"},
        {{"--speed", "0", "models"}, "--speed"},
        {{"--speed", "fast", "models"}, "--speed"},
        {{"settings"}, "subcommand"},
        {{"settings-file", "read"}, "--path"},
    };
    for (const UsageCase& c : cases) {
        ConsoleRun run = RunConsoleWith(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(run.status, kExitUsage) << shown;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << ": " << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

TEST(ConsoleArguments, HelpListsEveryCommand) {
    ConsoleRun run = RunConsoleWith({"--help"});
    EXPECT_EQ(run.status, kExitSuccess);
    for (const char* command : {"models", "connections", "info", "offers", "update", "selftest", "backup", "restore",
                                "settings", "manualtest", "psn", "modelinfo", "settings-file"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
}

TEST(ConsoleSetUp, AMissingLabFileIsNamedAndNothingRuns) {
    ConsoleRun run = RunConsoleWith(Fast({"--lab", "no-such-lab.cfg", "info"}));
    EXPECT_EQ(run.status, kExitSetUp);
    EXPECT_NE(run.err.find("lab file not found: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no-such-lab.cfg"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("GetPhoneInfo"), std::string::npos);
}

TEST(ConsoleSetUp, AMalformedLabFileIsRefusedWithTheLabsReport) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg", "[phone 1]\nmodel = Orvel M10(QH-101)\nimel = 1\n");
    ConsoleRun run = RunConsoleWith(Fast({"--lab", platform::WideToUtf8(folder / L"lab.cfg"), "info"}));
    EXPECT_EQ(run.status, kExitSetUp);
    EXPECT_NE(run.err.find("is malformed"), std::string::npos) << run.err;
}

TEST(ConsoleSetUp, APackageFolderThatDoesNotExist) {
    ScratchFolder folder;
    std::string missing = platform::WideToUtf8(folder / L"nowhere");
    ConsoleRun run = RunConsoleWith(Fast({"--packages", missing, "info"}));
    EXPECT_EQ(run.status, kExitSetUp);
    EXPECT_NE(run.err.find("package folder not found: " + missing), std::string::npos) << run.err;
}

TEST(ConsoleSetUp, AModuleThatCannotBeLoadedShowsItsPathAndTheSystemsError) {
    ScratchFolder folder;
    folder.Write(L"not-a-module.bin", "this is no library");
    std::string path = platform::WideToUtf8(folder / L"not-a-module.bin");
    ConsoleRun run = RunConsoleWith(Fast({"--module", path, "models"}));
    EXPECT_EQ(run.status, kExitSetUp);
    std::string named = "cannot load the module " + path + ": ";
    auto at = run.err.find(named);
    ASSERT_NE(at, std::string::npos) << run.err;
    // The system's reason follows the path.
    EXPECT_GT(run.err.find('\n', at), at + named.size() + 3) << run.err;
}

TEST(ConsoleSetUp, AConnectionWithNoPhoneGivesTheResultCodesMeaning) {
    ConsoleRun run = RunConsoleWith(Fast({"info", "70"}));
    EXPECT_EQ(run.status, kExitOperationFailed);
    EXPECT_NE(run.out.find("GetPhoneInfo:  302 (no product for the connection"), std::string::npos) << run.out;
}

TEST(ConsoleSetUp, NoPhoneAtAllSaysSo) {
    ScratchFolder folder;
    folder.Write(L"lab.cfg", "[phone 1]\nmodel = Orvel M10(QH-101)\npresent = 0\n");
    ConsoleRun run = RunConsoleWith(Fast({"--lab", platform::WideToUtf8(folder / L"lab.cfg"), "selftest"}));
    EXPECT_EQ(run.status, kExitOperationFailed);
    EXPECT_NE(run.err.find("no phone is connected"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rvx::console::test
