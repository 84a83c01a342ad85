#pragma once
// The console's commands: one per module operation, each run in a started
// session on one connection.
#include <string>
#include <vector>

#include "host/console/exit_status.h"
#include "host/console/output/screen.h"
#include "host/console/runtime/session.h"

namespace rvx::console {

struct GlobalOptions {
    std::string labFile;
    std::string packageFolder;
    std::string moduleFile;
    std::string saveFolder;
    int speed = 1;
    bool json = false;
    bool debugLines = false;
};

// What each command may be given beside the connection.
struct CommandOptions {
    std::string connection;
    std::string firmwareId;      // update
    bool refurbish = false;      // update
    std::string backupId;        // restore
    std::string settingsFile;    // settings write
    std::string testName;        // manualtest
    std::string designator;      // modelinfo
    std::vector<std::string> paths;  // settings-file
    std::string name;            // settings-file
    std::string text;            // settings-file write
};

struct Context {
    Session& session;
    Screen& screen;
    const GlobalOptions& global;
    const CommandOptions& options;
};

using CommandFn = int (*)(Context&);

struct Command {
    const char* name;
    const char* summary;
    CommandFn run;
    bool needsPhones;    // the listener must have looked first
    bool onConnection;   // works on one connection
    bool untilCtrlC = false;  // Ctrl-C is its normal end
};

// The command a run without one gets.
constexpr char kDefaultCommand[] = "demo";

// The commands of the operations, in the order the usage lists them.
const std::vector<Command>& OperationCommands();

// What RunOperation answers for a call it did not start after a Ctrl-C.
constexpr int kResultInterrupted = -1;
// What a command answers when its arguments name no single thing to do (it
// said why): the usage exit status.
constexpr int kResultAmbiguousArgument = -2;

// Shared by the commands: runs one interface call with its progress shown
// and its result recorded (text, or the JSON document's `key`).
int RunOperation(Context& context, const std::string& operation, const std::string& key,
                 const std::function<int(IString* errorText)>& call);

}  // namespace rvx::console
