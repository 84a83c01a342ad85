#pragma once
// What the console says about itself: the global options and exit statuses
// every command's help ends with, the versions, and the manual page made
// from the help (the build writes it beside the program).
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace rvx::console {

// The global options (from `app`) and the exit statuses, for a help's end.
std::string GlobalOptionsAndExitStatus(const CLI::App& app);
std::string ExitStatusHelp();
// The console's version and the version the module file carries.
std::string VersionText(const std::wstring& moduleFile);
// The manual page, in roff, made from the help of `app` and its commands.
std::string ManPage(const CLI::App& app);

}  // namespace rvx::console
