// Bad input: one clear line naming what is wrong, a non-zero exit, no crash.
#include <gtest/gtest.h>

#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

// Runs the console with input it has to reject and checks the exit status, the error text and what
// was printed. The status tells the stages apart: kExitUsage for arguments that make no sense,
// kExitSetUp for files, folders or modules that cannot be used, and kExitOperationFailed when the
// bench has no phone that can serve the command. Missing output is checked along with the message,
// since it shows that the run stopped before doing any work. A UsageCase pairs an argument list
// with the text its error must contain.
struct UsageCase {
    std::vector<std::string> args;
    std::string named;  // what the error message names
};

TEST(ConsoleArguments, UsageErrorsNameWhatIsWrongAndExitWithTwo) {
    // The limits are tried just outside: 0 and 1001 for a speed of 1 to 1000, 64 and 73 for the
    // slots 65 to 72.
    const UsageCase cases[] = {
        {{"frobnicate"}, "frobnicate"},
        {{"--colour", "models"}, "--colour"},
        {{"info", "--firmware", "1"}, "--firmware"},
        {{"--speed", "0", "models"}, "--speed"},
        {{"--speed", "fast", "models"}, "--speed"},
        {{"settings"}, "subcommand"},
        {{"settings-file", "read"}, "--path"},
        // Only the eight slots are connections, by id or by number.
        {{"info", "99"}, "\"99\" is no connection slot; the slots are \"USB 65\" to \"USB 72\" (or 65 to 72)"},
        {{"info", "USB 73"}, "\"USB 73\" is no connection slot"},
        {{"info", "USB 64"}, "\"USB 64\" is no connection slot"},
        {{"selftest", "foo"}, "\"foo\" is no connection slot"},
        {{"--speed", "abc", "models"}, "--speed: abc is not a whole number"},
        {{"--speed", "2.5", "models"}, "--speed: 2.5 is not a whole number"},
        {{"--speed", "1e9", "models"}, "--speed: 1e9 is not a whole number"},
        {{"--speed", "1001", "models"}, "--speed: 1001 is not in the range 1 to 1000"},
    };
    for (const UsageCase& c : cases) {
        ConsoleRun run = RunConsoleWith(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(run.status, kExitUsage) << shown;
        // Searched as part of the message, so a case may name just the option or a whole stretch
        // of the wording.
        EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << ": " << run.err;
        // Each usage error also has to point the user to the help.
        EXPECT_NE(run.err.find("--help"), std::string::npos) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

TEST(ConsoleArguments, HelpListsEveryCommand) {
    ConsoleRun run = RunConsoleWith({"--help"});
    // Asking for help is a success and prints to the normal output, which a usage error leaves
    // empty.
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
    // The text belongs to the output of a run that got as far as its command; its absence shows
    // that info never started.
    EXPECT_EQ(run.out.find("GetPhoneInfo"), std::string::npos);
}

TEST(ConsoleSetUp, AMalformedLabFileIsRefusedWithTheLabsReport) {
    ScratchFolder folder;
    // The last case uses the same first two lines in a lab file that is accepted, so it is the
    // third line that gets this one refused.
    folder.Write(L"lab.cfg", "[phone 1]\nmodel = Orvel M10(QH-101)\nimel = 1\n");
    ConsoleRun run = RunConsoleWith(Fast({"--lab", platform::WideToUtf8(folder / L"lab.cfg"), "info"}));
    EXPECT_EQ(run.status, kExitSetUp);
    EXPECT_NE(run.err.find("is malformed"), std::string::npos) << run.err;
}

TEST(ConsoleSetUp, APackageFolderThatDoesNotExist) {
    ScratchFolder folder;
    // A path inside a new scratch folder that nobody creates, so it is certain not to exist.
    std::string missing = platform::WideToUtf8(folder / L"nowhere");
    ConsoleRun run = RunConsoleWith(Fast({"--packages", missing, "info"}));
    EXPECT_EQ(run.status, kExitSetUp);
    EXPECT_NE(run.err.find("package folder not found: " + missing), std::string::npos) << run.err;
}

TEST(ConsoleSetUp, AModuleThatCannotBeLoadedShowsItsPathAndTheSystemsError) {
    ScratchFolder folder;
    // The file exists, so the failure comes from loading it and not from a missing path.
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

// An empty slot and a phone the module does not serve are said as such,
// instead of a blank record of the 302 the module answers.
TEST(ConsoleSetUp, ASlotWithoutAServedPhoneSaysWhyAndRunsNothing) {
    // 70 is given as a bare number and comes back as "USB 70", so both ways of naming a slot lead
    // to the same message.
    const UsageCase cases[] = {
        {{"info", "70"}, "rvx-console: no phone on USB 70\n"},
        {{"selftest", "USB 68"}, "rvx-console: no phone on USB 68\n"},
        {{"info", "USB 67"}, "rvx-console: the module does not serve the phone on USB 67, Orvel Z1(QH-900)"},
    };
    for (const UsageCase& c : cases) {
        ConsoleRun run = RunConsoleWith(Fast(c.args));
        // These slots are valid, so it is the operation that fails and not the usage, unlike "USB
        // 73" above.
        EXPECT_EQ(run.status, kExitOperationFailed) << c.args.back();
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args.back() << ": " << run.err;
        // This and the next check look for the first words of a phone record and of a self test;
        // either would mean that the command ran anyway.
        EXPECT_EQ(run.out.find("software version"), std::string::npos) << c.args.back() << ": " << run.out;
        EXPECT_EQ(run.out.find("Self test on"), std::string::npos) << c.args.back() << ": " << run.out;
    }
}

TEST(ConsoleSetUp, ASaveFolderThatCannotBeWrittenStopsTheRunBeforeTheModuleLoads) {
    ScratchFolder folder;
    folder.Write(L"a-file", "not a folder");
    // The first path is a file where a folder is needed; the second lies below that file, so the
    // folder cannot be created either.
    for (const std::wstring& save : {folder / L"a-file", folder / L"a-file/below"}) {
        std::string shown = platform::WideToUtf8(save);
        ConsoleRun run = RunConsoleWith(Fast({"--save", shown, "selftest"}));
        EXPECT_EQ(run.status, kExitSetUp) << shown << run.out << run.err;
        EXPECT_NE(run.err.find("cannot write in the --save folder " + shown), std::string::npos) << run.err;
        // Nothing printed at all means that the folder was tried before any other step could
        // report.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(ConsoleSetUp, AMissingSettingsFileStopsTheRunBeforeTheModuleLoads) {
    ScratchFolder folder;
    // The scratch folder is empty, so the file named here cannot be found.
    std::string missing = platform::WideToUtf8(folder / L"missing.xml");
    ConsoleRun run = RunConsoleWith(Fast({"settings", "write", "--file", missing}));
    EXPECT_EQ(run.status, kExitSetUp) << run.out << run.err;
    EXPECT_NE(run.err.find("file not found: " + missing), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << "nothing deployed, no listener waited for: " << run.out;
}

TEST(ConsoleSetUp, NoPhoneAtAllSaysSo) {
    ScratchFolder folder;
    // The lab file is well formed and describes a phone, but marks it as not present. Set-up
    // therefore succeeds and it is the operation that fails.
    folder.Write(L"lab.cfg", "[phone 1]\nmodel = Orvel M10(QH-101)\npresent = 0\n");
    // No slot is named, so the console has to look for a phone itself and finds none.
    ConsoleRun run = RunConsoleWith(Fast({"--lab", platform::WideToUtf8(folder / L"lab.cfg"), "selftest"}));
    EXPECT_EQ(run.status, kExitOperationFailed);
    EXPECT_NE(run.err.find("no phone is connected"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rvx::console::test
