#pragma once
// What every command works with: the run's options, its session and screen,
// and the row that names it in the command table.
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

// What a command answers when its arguments name no single thing to do (it
// said why): the usage exit status.
constexpr int kResultAmbiguousArgument = -2;

}  // namespace rvx::console
