/*
 * Queries and sets up the console behind the standard streams. When output is redirected the
 * console calls fail, so the width is 0 and the cursor stays put. HandleInterrupts stores a
 * callback that OnConsoleEvent later runs on a system thread, beside the rest of the program.
 */
#include <windows.h>

#include <utility>

#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

HANDLE HandleOf(StandardStream stream) {
    switch (stream) {
        case StandardStream::Input: return GetStdHandle(STD_INPUT_HANDLE);
        case StandardStream::Output: return GetStdHandle(STD_OUTPUT_HANDLE);
        default: return GetStdHandle(STD_ERROR_HANDLE);
    }
}

std::function<void()>& InterruptHandler() {
    static NoDestructor<std::function<void()>> handler;
    return *handler;
}

// The system calls this on a thread of its own for each console event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    // FALSE passes close, logoff and shutdown on to the next handler; TRUE below keeps the default
    // handler from ending the process, even when no callback is set.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (InterruptHandler()) InterruptHandler()();
    return TRUE;
}

}  // namespace

bool IsTerminal(StandardStream stream) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool PrepareTerminal() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    HANDLE output = HandleOf(StandardStream::Output);
    DWORD mode = 0;
    if (!GetConsoleMode(output, &mode)) return true;  // not a console: nothing to prepare
    return SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(HandleOf(StandardStream::Output), &info)) return 0;
    // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

void MoveTerminalCursorUp(int lines) {
    HANDLE output = HandleOf(StandardStream::Output);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (lines <= 0 || !GetConsoleScreenBufferInfo(output, &info)) return;
    // Stops at the buffer's top row: five lines up from row 3 gives row 0, not -2.
    COORD position{0, static_cast<SHORT>(info.dwCursorPosition.Y > lines ? info.dwCursorPosition.Y - lines : 0)};
    SetConsoleCursorPosition(output, position);
}

void HandleInterrupts(std::function<void()> handler) {
    // Stored before the registration, so the first event already finds it.
    InterruptHandler() = std::move(handler);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void ExitAtOnce(int status) {
    // Ends the process without DLL detach notices or static destructors; ExitProcess is reached
    // only if this fails.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace rvx::platform
