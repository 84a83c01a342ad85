// The demo run unattended to its end, and the live slot view following a lab
// file as it changes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "host/console/runtime/lab_control.h"
#include "tests/console/console_run.h"
#include "tests/support/scratch_folder.h"

namespace rvx::console::test {
namespace {

using platform::test::ScratchFolder;

TEST(ConsoleDemo, RunsUnattendedToTheEndWithEveryStep) {
    // No command and no one at a terminal: the tour has to get through its questions by itself and
    // still end in success.
    ConsoleRun run = RunConsoleWith(Fast({}));
    ASSERT_EQ(run.status, kExitSuccess) << run.out << run.err;
    // Five of the eleven steps are sampled. The total is part of each heading, so adding or
    // removing a step changes all of these texts.
    for (const char* step : {"Step 1 of 11: Phones arriving", "Step 5 of 11: Firmware update on USB 65",
                             "Step 6 of 11: Every served phone updated at once",
                             "Step 9 of 11: Manual hardware test on USB 65", "Step 11 of 11: A phone leaving"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step;
    EXPECT_NE(run.out.find("alert: USB 67 disconnected"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("software version now:  20."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("skipped USB 67, not served"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("356938030000021  0 (success)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The tour is over: every step succeeded."), std::string::npos);
}

// Tries the condition every 10 ms and gives false after 30 seconds. It is tried before the first
// wait, so one that already holds returns at once. It runs on the calling thread, so it may read
// only what can be read while the console's thread is writing.
bool WaitFor(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ConsoleWatch, SeesALabPhoneArriveAndLeaveAsTheLabFileChanges) {
    ScratchFolder folder;
    const std::string away = "[phone 1]\nmodel = Orvel M10(QH-101)\npresent = 0\n";
    const std::string plugged = "[phone 1]\nmodel = Orvel M10(QH-101)\n";
    // The file has to exist before the watch starts, with the phone described but absent, so that
    // its arrival can come only from the later write.
    folder.Write(L"lab.cfg", away);
    SharedOutput output;
    std::ostream out(&output);
    std::istringstream in;
    std::ostringstream err;
    Interrupts::Instance().Reset();
    int status = -1;
    std::thread watch([&] {
        std::vector<std::string> args = {"--speed", "100", "--lab", platform::WideToUtf8(folder / L"lab.cfg"), "watch"};
        status = RunConsole(args, PipedStreams(in, out, err));
    });

    // The listener must have looked at the file with the phone away before the file changes;
    // otherwise the plugged phone could be the first thing it sees, and no change at all.
    bool listening = WaitFor([] { return DetectionRounds() >= 2; });
    if (!listening) {
        // FAIL() returns from the test, and destroying a thread that was not joined ends the whole
        // program, so the watch is stopped and joined first.
        Interrupts::Instance().OnInterrupt();
        watch.join();
        FAIL() << "the listener never looked: " << output.Snapshot() << err.str();
    }
    folder.Write(L"lab.cfg", plugged);
    const std::string arrived = "USB 65  Orvel USB Serial Port (COM11)  Orvel M10(QH-101)  ";
    bool seenArriving = WaitFor([&] { return output.Snapshot().find(arrived) != std::string::npos; });
    folder.Write(L"lab.cfg", away + "# unplugged again\n");
    // The first and the last "USB 65  " are at different places only once a second such line has
    // followed the one for the arrival.
    bool seenLeaving =
        WaitFor([&] { return output.Snapshot().find("USB 65  ") != output.Snapshot().rfind("USB 65  "); });
    Interrupts::Instance().OnInterrupt();
    watch.join();

    std::string shown = output.Snapshot();
    // The first line names the lab the watch follows.
    std::string first = shown.substr(0, shown.find('\n'));
    EXPECT_EQ(first.rfind("Lab: ", 0), 0u) << shown;
    EXPECT_NE(first.find("lab.cfg (--lab)"), std::string::npos) << shown;
    EXPECT_TRUE(seenArriving) << shown << err.str();
    EXPECT_TRUE(seenLeaving) << shown;
    EXPECT_NE(shown.find("10.1.1  connected"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  left"), std::string::npos) << shown;
    // Ctrl-C is the ordinary way out of a watch, so it gives success here, unlike for an update
    // that it cuts short.
    EXPECT_EQ(status, kExitSuccess) << err.str();
}

// A terminal whose TERM is dumb gets the slots one line per change, as a
// pipe does: no cursor moved up, no escape sequence, no carriage return.
TEST(ConsoleWatch, OnADumbTerminalDrawsNoCursorMovement) {
    SharedOutput output;
    std::ostream out(&output);
    std::istringstream in;
    std::ostringstream err;
    // Atomic because the callback would run on the console's thread, not on this one.
    std::atomic<int> moves{0};
    // Output counts as a terminal with a width and a working callback, so only the name "dumb" can
    // account for the cursor staying put.
    Streams streams{in, out, err, false, true, 120, [&moves](int) { ++moves; }, "dumb"};
    Interrupts::Instance().Reset();
    int status = -1;
    std::thread watch([&] { status = RunConsole({"--speed", "100", "watch"}, streams); });
    // Waits until slots have really been drawn. The checks for absent characters below would also
    // pass on an empty output.
    bool seen = WaitFor([&] { return output.Snapshot().find("USB 66  ") != std::string::npos; });
    Interrupts::Instance().OnInterrupt();
    watch.join();

    std::string shown = output.Snapshot();
    EXPECT_TRUE(seen) << shown << err.str();
    EXPECT_EQ(status, kExitSuccess) << err.str();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\r'), std::string::npos) << shown;
    EXPECT_NE(shown.find("USB 65  Orvel USB Serial Port"), std::string::npos) << shown;
}

}  // namespace
}  // namespace rvx::console::test
