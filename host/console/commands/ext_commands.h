#pragma once
// The operations of the extended interface on one phone.
#include <string>
#include <vector>

#include "host/console/commands/command.h"

namespace rvx::console {

// The options of the commands that take any.
struct ModelInfoOptions {
    std::string designator;  // the phone's own without it
};
struct ManualTestOptions {
    std::string testName;  // the module's definitions without it
};
// Of the settings file commands: write and read take one path, queue one or more.
struct SettingsFileOptions {
    std::vector<std::string> paths;
    std::string name;
    std::string text;  // write
};

int PsnCommand(Context& context);
int ModelInfoCommand(Context& context, const ModelInfoOptions& options);
int ManualTestCommand(Context& context, const ManualTestOptions& options);
int SettingsFileWriteCommand(Context& context, const SettingsFileOptions& options);
int SettingsFileReadCommand(Context& context, const SettingsFileOptions& options);
int SettingsFileQueueCommand(Context& context, const SettingsFileOptions& options);

// Their rows' set-ups: each adds its options to its subcommand.
Runner SetUpModelInfo(CLI::App& sub);
Runner SetUpManualTest(CLI::App& sub);
Runner SetUpSettingsFileWrite(CLI::App& sub);
Runner SetUpSettingsFileRead(CLI::App& sub);
Runner SetUpSettingsFileQueue(CLI::App& sub);

}  // namespace rvx::console
