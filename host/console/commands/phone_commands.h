#pragma once
// The operations of the main interface on one phone.
#include <string>

#include "host/console/commands/command.h"

namespace rvx::console {

// The options of the commands that take any.
struct UpdateOptions {
    std::string firmwareId;  // the newest offer without it
    bool refurbish = false;
};
struct RestoreOptions {
    std::string backupId;
};
struct SettingsWriteOptions {
    std::string settingsFile;  // the sample default values without it
};

int InfoCommand(Context& context);
int OffersCommand(Context& context);
int UpdateCommand(Context& context, const UpdateOptions& options);
int SelfTestCommand(Context& context);
int BackupCommand(Context& context);
int RestoreCommand(Context& context, const RestoreOptions& options);
int SettingsDefinitionsCommand(Context& context);
int SettingsDefaultsCommand(Context& context);
int SettingsWriteCommand(Context& context, const SettingsWriteOptions& options);

// Their rows' set-ups: each adds its options to its subcommand.
Runner SetUpUpdate(CLI::App& sub);
Runner SetUpRestore(CLI::App& sub);
Runner SetUpSettingsWrite(CLI::App& sub);

}  // namespace rvx::console
