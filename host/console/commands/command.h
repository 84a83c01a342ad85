#pragma once
// What every command works with: the run's options, its session and screen,
// and the row that names it in the command table. Each command adds its own
// options to its subcommand (its row's set-up) and keeps them in a struct of
// its own, so adding a command takes its source and one row.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "host/console/exit_status.h"
#include "host/console/output/screen.h"
#include "host/console/runtime/session.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace rvx::console {

struct GlobalOptions {
    std::string labFile;
    std::string labFrom;  // what named the lab file: "--lab" or "RVX_PHONE_LAB"; empty for the built-in lab
    std::string packageFolder;
    std::string moduleFile;
    std::string saveFolder;
    std::string installedFolder;  // --installed: the module of this installation, no lab
    std::string workFolder;       // --workdir
    std::string logFile;          // --log: the bench log
    int speed = 1;
    bool json = false;
    bool debugLines = false;
};

struct Context {
    Session& session;
    Screen& screen;
    const GlobalOptions& global;
    std::string connection;  // the one a command on a connection works on ("USB 65")
};

using CommandFn = int (*)(Context&);
// What a command checks of its options before anything is deployed: empty
// when all is well, else why it cannot run (the set-up exit status).
using SetUpCheck = std::function<std::string()>;

// A command as set up for one run, its own options bound, with what it
// checks before the module is loaded.
class Runner {
public:
    template <typename Run, typename = std::enable_if_t<!std::is_same_v<std::decay_t<Run>, Runner>>>
    Runner(Run run, SetUpCheck check = nullptr) : run_(std::move(run)), check_(std::move(check)) {}

    // `run` with what it checks first.
    Runner(Runner run, SetUpCheck check) : run_(std::move(run.run_)), check_(std::move(check)) {}

    int operator()(Context& context) const { return run_(context); }
    std::string Check() const { return check_ ? check_() : std::string(); }

private:
    std::function<int(Context&)> run_;
    SetUpCheck check_;
};
// Adds a command's own options to its subcommand and gives back its run,
// which reads what the parse filled in.
using SetUpFn = Runner (*)(CLI::App& sub);

// The set-up of a command without options of its own.
template <CommandFn run>
Runner WithoutOptions(CLI::App&) {
    return run;
}

// A run of `run` with `options`, which the subcommand fills when it parses.
template <typename Options>
Runner Reading(std::shared_ptr<Options> options, int (*run)(Context&, const Options&)) {
    return [options, run](Context& context) { return run(context, *options); };
}

// What a command needs of the run, and how it ends.
enum CommandTrait : unsigned {
    kNeedsPhones = 1u << 0,    // the listener must have looked first
    kOnConnection = 1u << 1,   // works on one connection
    kUntilCtrlC = 1u << 2,     // Ctrl-C is its normal end
    kOwnHeadings = 1u << 3,    // heads its steps itself
    kFollowsPhones = 1u << 4,  // follows the listener's alerts itself (its first line names the lab)
    kNoModule = 1u << 5,       // loads no module: no session starts; it answers an exit status itself
};

// One row of the command table. A space in the name puts the command in a
// group ("settings write").
struct Command {
    const char* name;
    const char* summary;
    SetUpFn setUp;
    unsigned traits = 0;

    bool Has(CommandTrait trait) const { return (traits & trait) != 0; }
};

// A group of commands: the first word of their names.
struct CommandGroup {
    const char* name;
    const char* summary;
};

// What a command answers when its arguments name no single thing to do (it
// said why): the usage exit status.
constexpr int kResultAmbiguousArgument = -2;

}  // namespace rvx::console
