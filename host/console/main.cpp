// rvx-console: loads the built module as a host does and drives it on the
// phone lab.
#include <iostream>
#include <string>
#include <vector>

#include "host/console/app.h"
#include "host/console/runtime/interrupts.h"
#include "platform/platform.h"

namespace {

// Arguments as UTF-8: Windows hands them over in its ANSI code page.
std::string ArgumentText(const char* argument) {
#if defined(_WIN32)
    return rvx::platform::WideToUtf8(rvx::platform::AnsiToWide(argument));
#else
    return argument;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    namespace platform = rvx::platform;
    platform::HandleInterrupts([] { rvx::console::Interrupts::Instance().OnInterrupt(); });
    platform::PrepareTerminal();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ArgumentText(argv[i]));
    rvx::console::Streams streams{std::cin,
                                  std::cout,
                                  std::cerr,
                                  platform::IsTerminal(platform::StandardStream::Input),
                                  platform::IsTerminal(platform::StandardStream::Output),
                                  platform::TerminalColumns(),
                                  platform::MoveTerminalCursorUp,
                                  platform::WideToUtf8(platform::EnvironmentVariable(L"TERM"))};
    return rvx::console::RunConsole(args, streams);
}
