// What the console says about itself and how it shows things: the tour's
// honest end, questions and progress, display columns, the versions, the
// help, modelinfo's designator, an interrupted update and the scratch
// folders of earlier runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "host/console/output/display_width.h"
#include "host/console/runtime/lab_control.h"
#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

// Runs with standard input a terminal a person answers from.
ConsoleRun RunAnsweredFromATerminal(const std::vector<std::string>& args, const std::string& answers) {
    // The answers stand in for the keyboard: each line feed in them ends one answer, and once they
    // are used up the console meets the end of its input.
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    // Interrupts::Instance() is one object for the whole process, so a Ctrl-C raised by an earlier
    // test would carry over into this run without the reset.
    Interrupts::Instance().Reset();
    Streams streams = PipedStreams(in, out, err);
    // Only the input is turned into a terminal. The output keeps what PipedStreams set, so its
    // text can still be searched as plain lines.
    streams.inputIsTerminal = true;
    ConsoleRun run;
    run.status = RunConsole(args, streams);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Splits at line feeds and drops them. A final line feed adds no empty line: "a\nb\n" gives two
// lines and an empty text none, so the line counts asserted below are exact.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(ConsoleDemo, AManualTestAnsweredNoIsNamedInTheTourEndAndItsExitStatus) {
    // Fast({}) names no command, and that is what starts the tour. Each "n" is one answer typed at
    // the terminal.
    ConsoleRun run = RunAnsweredFromATerminal(Fast({}), "n\nn\nn\n");
    // All steps run to their end, yet one answer of no is enough to give the whole run the failure
    // status.
    EXPECT_EQ(run.status, kExitOperationFailed) << run.out << run.err;
    EXPECT_NE(run.out.find("outcome:  failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The tour is over: every step ran, but the manual test failed as answered."),
              std::string::npos)
        << run.out;
    // The ending for success must be absent as well, since a tour that printed both endings would
    // pass the check above.
    EXPECT_EQ(run.out.find("every step succeeded"), std::string::npos) << run.out;
}

// Standard input whose reading brings a progress report first, as the
// module's operation thread reports while a person reads the question.
class AnswerAfterProgress : public std::streambuf {
public:
    // The screen is held by reference and must outlive this buffer. A new streambuf has no
    // characters to give, so the first read is certain to call underflow().
    AnswerAfterProgress(Screen& screen, std::string answer) : screen_(screen), answer_(std::move(answer)) {}

protected:
    // Runs when the stream has used up its characters. The first call reports 66 percent, in the
    // middle of the read, and only then offers the answer. A later call finds the answer consumed
    // and gives the end of the input; the flag keeps both the report and the answer from coming
    // twice.
    int_type underflow() override {
        if (!reported_) {
            reported_ = true;
            screen_.Progress("RunManualHardwareTest", {0, "Performing test set", 66, 0});
            // The get area points straight into answer_, which is not changed after construction,
            // so the pointers hold as long as the buffer does.
            setg(answer_.data(), answer_.data(), answer_.data() + answer_.size());
        }
        // to_int_type keeps a byte such as 0xFF apart from eof(), which a plain conversion from a
        // signed char could confuse.
        return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

private:
    Screen& screen_;
    std::string answer_;
    bool reported_ = false;
};

TEST(ConsoleQuestions, AQuestionHasALineOfItsOwnAndProgressWaitsForTheAnswer) {
    std::ostringstream out, err;
    // Stream, screen and answer buffer each need another one first. Starting the stream without a
    // buffer breaks that circle, but leaves it in the bad state until rdbuf() is called below.
    std::istream in(nullptr);
    // Input counts as a terminal, so the question is asked, while output does not, so progress
    // comes as whole lines that can be compared.
    Streams streams{in, out, err, true, false, 0, nullptr, ""};
    Screen screen(streams, false);
    AnswerAfterProgress answer(screen, "n\n");
    // Setting a buffer also clears the stream's error state; otherwise the read of the answer
    // would fail before it reached underflow().
    in.rdbuf(&answer);
    screen.Progress("RunManualHardwareTest", {0, "Starting", 10, 0});
    bool yes = screen.AskYesNo("Vibra test", "Do you feel the phone vibrating?");
    screen.Line("after");

    EXPECT_FALSE(yes);
    std::vector<std::string> lines = LinesOf(out.str());
    // The order is the point. The report of 66 percent arrives after the question is written and
    // before its answer is known, so it has to be held back until "answered no" has finished the
    // question's line. Written at once, it would land inside that line.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(lines[0], "   10%  Starting");
    EXPECT_EQ(lines[1], "  ? Vibra test: Do you feel the phone vibrating? [y/n] answered no");
    EXPECT_EQ(lines[2], "   66%  Performing test set");
    EXPECT_EQ(lines[3], "after");
}

TEST(ConsoleOutput, DisplayWidthCountsTerminalColumns) {
    // Widths are terminal columns, neither bytes nor characters: the katakana entry is 12 bytes
    // and 4 characters but 8 columns. The combining acute adds nothing, because it is drawn over
    // the e before it.
    const std::pair<std::string, std::size_t> cases[] = {
        {"Orvel M10", 9},
        {"\xE3\x82\xAA\xE3\x83\xAB\xE3\x83\x99\xE3\x83\xAB", 8},  // katakana, wide
        {"\xED\x95\x9C\xEA\xB8\x80", 4},                          // hangul, wide
        {"e\xCC\x81", 1},                                         // e and a combining acute
        {"\xEF\xBC\xA1", 2},                                      // fullwidth A
        {"\xC3\xA9t\xC3\xA9", 3},                                 // latin, narrow
        {"\xFF", 1},                                              // a malformed byte
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(DisplayWidth(text), width) << text;
    // The first character takes 2 of the 3 columns and the second would reach 4, so the text ends
    // after the first. The x would fit in the column left over but is not pulled forward: the
    // result is a prefix of the text and may be narrower than the limit.
    EXPECT_EQ(FitToColumns("\xE3\x82\xAA\xE3\x83\xAB"
                           "x",
                           3),
              "\xE3\x82\xAA");
}

TEST(ConsoleOutput, AWideModelNameKeepsTheTableColumnsAligned) {
    std::istringstream in;
    std::ostringstream out, err;
    Screen screen(PipedStreams(in, out, err), false);
    const std::string wide = "\xE3\x82\xAA\xE3\x83\xAB\xE3\x83\x99\xE3\x83\xAB M10(QH-101)";  // "オルベル M10(QH-101)"
    screen.ShowTable({"model", "IMEI"}, {{wide, "111"}, {"Orvel M10(QH-101)", "222"}});
    std::vector<std::string> lines = LinesOf(out.str());
    // The header, one line below it that is not compared, and the two rows.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    // The wide name takes 20 columns, the widest cell: every IMEI starts at
    // column 24, two blanks after it.
    EXPECT_EQ(lines[0], "  model                 IMEI") << out.str();
    // This name is 24 bytes but 20 columns. Padding counted in bytes would set the IMEI of the
    // other row four columns further right than this one.
    EXPECT_EQ(lines[2], "  " + wide + "  111") << out.str();
    // The narrow name takes 17 columns, so five blanks follow it: three to fill the column to 20
    // and two between the columns.
    EXPECT_EQ(lines[3], "  Orvel M10(QH-101)     222") << out.str();
}

TEST(ConsoleOutput, ADumbTerminalGetsNoCursorMovement) {
    // The same calls run on both terminals. The xterm round shows that they do move the cursor
    // where that is possible, without which the zero on the dumb one would prove nothing.
    for (const std::string terminal : {"dumb", "xterm"}) {
        std::istringstream in;
        std::ostringstream out, err;
        int moves = 0;
        // The callback stands for moving the cursor up; the test counts its calls and ignores the
        // distance asked for.
        Streams streams{in, out, err, false, true, 80, [&moves](int) { ++moves; }, terminal};
        Screen screen(streams, false);
        screen.Redraw({"slot", "USB 65"});
        // A block can be drawn over only when one is already on the screen, hence the second
        // Redraw.
        screen.Redraw({"slot", "USB 66"});
        screen.Progress("UpdatePhone", {0, "Flashing", 50, 0});
        screen.EndProgress();
        bool dumb = terminal == "dumb";
        // Comparing a condition with `dumb` checks both directions at once: no move on the dumb
        // terminal, at least one on xterm.
        EXPECT_EQ(moves == 0, dumb) << terminal;
        EXPECT_EQ(out.str().find('\r') == std::string::npos, dumb) << terminal << ": " << out.str();
        // This holds on xterm too, where the cursor is moved through the callback and not by
        // sequences in the text.
        EXPECT_EQ(out.str().find('\x1b'), std::string::npos) << terminal;
        if (dumb) {
            // With no way back up, the second block is appended whole, its unchanged "slot" line
            // included, and progress takes a line of its own.
            EXPECT_EQ(out.str(), "slot\nUSB 65\nslot\nUSB 66\n   50%  Flashing\n");
        }
    }
}

TEST(ConsoleAbout, VersionNamesTheConsolesAndTheModulesVersion) {
    ConsoleRun run = RunConsoleWith({"--version"});
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    // rfind from position 0 can match only at the very start, so a result of 0 means the output
    // begins with this text. RVX_PROJECT_VERSION has to be a string literal, because it is joined
    // to its neighbours at compile time.
    EXPECT_EQ(run.out.rfind("rvx-console " RVX_PROJECT_VERSION "\n", 0), 0u) << run.out;
    // The two blanks end the number, so a longer version that merely begins with this one does not
    // match.
    EXPECT_NE(run.out.find("module " RVX_PROJECT_VERSION "  "), std::string::npos) << run.out;
}

TEST(ConsoleAbout, EveryCommandsHelpEndsWithTheGlobalOptionsAndExitStatuses) {
    // Help is asked for in four ways: by the help command, by an option after the command, for a
    // command of two words, and with a global option in front.
    const std::vector<std::vector<std::string>> asked = {
        {"help", "update"}, {"update", "--help"}, {"help", "settings", "write"}, {"--json", "help", "modelinfo"}};
    for (const auto& args : asked) {
        ConsoleRun run = RunConsoleWith(args);
        // A label for failures only. It needs at least two words in each entry above.
        std::string shown = args[0] + " " + args[1];
        EXPECT_EQ(run.status, kExitSuccess) << shown << run.err;
        for (const char* part : {"Usage: rvx-console ", "--speed N", "--lab FILE", "--version",
                                 "Exit status:", "130  Ctrl-C", "2    usage"})
            EXPECT_NE(run.out.find(part), std::string::npos) << shown << ": " << part << "\n" << run.out;
    }
    EXPECT_NE(RunConsoleWith({"help", "settings", "write"}).out.find("Usage: rvx-console settings write"),
              std::string::npos);
    EXPECT_NE(RunConsoleWith({"help", "settings-file", "queue"}).out.find("\"USB1 31\" and \"USB2 32\""),
              std::string::npos);
    ConsoleRun all = RunConsoleWith({"help"});
    EXPECT_EQ(all.status, kExitSuccess);
    EXPECT_NE(all.out.find("Exit status:"), std::string::npos) << all.out;
}

TEST(ConsoleAbout, HelpOfACommandThatDoesNotExistIsAUsageError) {
    ConsoleRun run = RunConsoleWith({"help", "frobnicate"});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find("help: no command \"frobnicate\""), std::string::npos) << run.err;
    // The complaint goes to the error stream alone, so a reader of the output gets nothing that
    // could pass for help.
    EXPECT_TRUE(run.out.empty());
}

TEST(ConsoleAbout, TheManualPageHoldsEveryCommandAndTheExitStatuses) {
    ConsoleRun run = RunConsoleWith({"--man"});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_EQ(run.out.rfind(".TH RVX\\-CONSOLE 1", 0), 0u) << run.out.substr(0, 200);
    // In roff a hyphen meant as a plain minus is written \-, which a C++ literal spells with two
    // backslashes. Names and options with hyphens therefore have to be searched for in that form,
    // while "settings write" has none and stays as it is.
    for (const char* part : {".SH OPTIONS", ".SH EXIT STATUS", ".SS update", ".SS settings write",
                             ".SS settings\\-file queue", ".B \\-\\-speed N"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

// GetModelInfo knows designators of its own (QH-105, QH-106), none of the
// lab phones'.
TEST(ConsoleModelInfo, WithoutADesignatorThePhonesOwnOnlyWhereTheModuleDescribesIt) {
    ConsoleRun run = RunConsoleWith(Fast({"modelinfo", "65"}));
    EXPECT_EQ(run.status, kExitUsage) << run.out << run.err;
    EXPECT_NE(run.err.find("the module describes no model of the phone's type designator \"QH-101\"; give one it "
                           "describes with --designator: QH-105, QH-106"),
              std::string::npos)
        << run.err;
    // The refusal comes before any result: no "GetModelInfo:" text may precede the error.
    EXPECT_EQ(run.out.find("GetModelInfo:"), std::string::npos) << run.out;

    // An explicit designator takes the place of the phone's own. The phone on 65 is still a
    // QH-101, but the name shown is that of QH-105.
    ConsoleRun named = RunConsoleWith(Fast({"modelinfo", "65", "--designator", "QH-105"}));
    EXPECT_EQ(named.status, kExitSuccess) << named.out << named.err;
    EXPECT_NE(named.out.find("Orvel S30(QH-105)"), std::string::npos) << named.out;
}

TEST(ConsoleInterrupts, AnUpdateEndedByCtrlCSaysWhatIsKnownOfTheVersion) {
    // The console writes on the update thread while this one looks for progress. Snapshot() serves
    // that; a plain string stream, like the one for errors, may be read only after the join.
    SharedOutput output;
    std::ostream out(&output);
    std::istringstream in;
    std::ostringstream err;
    // Cleared before the thread starts; a later reset could wipe out the interrupt this test
    // raises.
    Interrupts::Instance().Reset();
    int status = -1;
    std::thread update([&] { status = RunConsole({"--speed", "20", "update", "66"}, PipedStreams(in, out, err)); });
    // Ctrl-C has to arrive while the update is under way, so this waits for the first percentage,
    // looking every 5 ms for at most 60 seconds. Running out of time does not fail here: the
    // interrupt is sent all the same and the checks after the join decide.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (output.Snapshot().find("%  ") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Interrupts::Instance().OnInterrupt();
    update.join();

    std::string shown = output.Snapshot();
    // UpdatePhone is allowed to finish and answers 0, yet the run counts as interrupted. The
    // version is known only from that answer, and the text checked below has to say that it was
    // not read back.
    EXPECT_EQ(status, kExitInterrupted) << shown << err.str();
    EXPECT_NE(err.str().find("Ctrl-C: waiting for UpdatePhone to end"), std::string::npos) << err.str();
    EXPECT_NE(shown.find("software version now:  20.2.2_PROD (UpdatePhone answered 0), not read back: Ctrl-C"),
              std::string::npos)
        << shown;
}

// The second Ctrl-C ends the process at once; it says the scratch folder is
// left to the next run.
TEST(ConsoleInterruptsDeathTest, ASecondCtrlCExitsAtOnceAndLeavesTheScratchFolderToTheNextRun) {
    // In this style the child process starts the test program afresh and does not go on from a
    // bare fork, which matters in a program whose other tests start threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The block runs in a child process, so its exit leaves the test run alone. Only the child's
    // standard error is matched, which is why the message sink writes to std::cerr. The first
    // interrupt has to return, and the second has to end the process with the status given here.
    EXPECT_EXIT(
        {
            Interrupts::Instance().Reset();
            Interrupts::Instance().SetMessageSink([](const std::string& text) { std::cerr << text << std::endl; });
            Interrupts::Instance().OnInterrupt();
            Interrupts::Instance().OnInterrupt();
        },
        testing::ExitedWithCode(kExitInterrupted),
        "Ctrl-C again: exiting at once, without unloading the module; the next run of the console removes this "
        "run's scratch folder");
}

class ScratchFolders : public testing::Test {
protected:
    // The override holds for the whole process. TearDown runs before the fixture's members are
    // destroyed, so it is lifted before the folder it names goes away.
    void SetUp() override { platform::SetTemporaryFolderOverride(temporary_.Path()); }
    void TearDown() override { platform::SetTemporaryFolderOverride(L""); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(temporary_.Path())))
            names.push_back(platform::WideToUtf8(entry.path().filename().wstring()));
        // A directory iterator promises no order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder temporary_;
};

// A process id no system hands out: above Linux's pid_max, not a multiple of
// four as Windows' are.
constexpr char kEndedRun[] = "rvx-console-2147483645-a1b2c3";

TEST_F(ScratchFolders, EachRunRemovesItsOwnAndThoseOfRunsThatAreGone) {
    // This carries the id of the test process itself, so it looks like the folder of a run that is
    // still going.
    std::string live = "rvx-console-" + std::to_string(platform::CurrentProcessId()) + "-live";
    // Three cases: the folder of a run that has ended, that of a live one, and a name that shares
    // the prefix but has no process id in it. Only the first may be removed.
    for (const std::string& name : {std::string(kEndedRun), live, std::string("rvx-console-notes")}) {
        ASSERT_TRUE(platform::CreateDirectory(temporary_ / platform::Utf8ToWide(name)));
        // A file in each folder means that removal has to deal with folders that are not empty.
        temporary_.Write(platform::Utf8ToWide(name + "/" + "left.bin"), "sixteen megabytes, once");
    }
    ConsoleRun run = RunConsoleWith(Fast({"models"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    std::vector<std::string> expected = {live, "rvx-console-notes"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected) << "the ended run's folder is gone, the run's own too; the others stay";
}

}  // namespace
}  // namespace rvx::console::test
