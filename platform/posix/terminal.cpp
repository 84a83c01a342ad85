/*
 * Handles the terminal through the standard descriptors, and Ctrl+C through a thread that waits
 * for SIGINT.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace rvx::platform {

bool IsTerminal(StandardStream stream) {
    int fd = stream == StandardStream::Input    ? STDIN_FILENO
             : stream == StandardStream::Output ? STDOUT_FILENO
                                                : STDERR_FILENO;
    return isatty(fd) == 1;
}

bool PrepareTerminal() { return true; }

int TerminalColumns() {
    winsize size{};
    // Fails when standard output is no terminal, so 0 means the width is unknown.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void MoveTerminalCursorUp(int lines) {
    // Terminals take a count of 0 as 1, so it must not be sent. For 3 the sequence is ESC[3A, then
    // a return to the first column.
    if (lines <= 0) return;
    std::string sequence = "\x1b[" + std::to_string(lines) + "A\r";
    ssize_t ignored = write(STDOUT_FILENO, sequence.data(), sequence.size());
    (void)ignored;
}

// SIGINT is blocked in every thread (threads started later inherit the
// mask) and taken by one waiting thread, so the handler is ordinary code.
void HandleInterrupts(std::function<void()> handler) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // This changes only the calling thread's mask, so call HandleInterrupts before starting other
    // threads. Blocking comes before the waiting thread is created, which inherits the mask that
    // sigwait relies on.
    if (pthread_sigmask(SIG_BLOCK, &interrupt, nullptr) != 0) return;
    // The detached thread loops until the process ends, so whatever the handler refers to must
    // live that long.
    std::thread([interrupt, handler = std::move(handler)] {
        for (;;) {
            int received = 0;
            if (sigwait(&interrupt, &received) == 0 && received == SIGINT) handler();
        }
    }).detach();
}

// Skips exit handlers, static destructors and the flushing of stdio buffers.
void ExitAtOnce(int status) { _exit(status); }

}  // namespace rvx::platform
