#include "host/console/commands/command_table.h"

#include "host/console/commands/catalogue_commands.h"
#include "host/console/commands/demo.h"
#include "host/console/commands/ext_commands.h"
#include "host/console/commands/phone_commands.h"
#include "host/console/commands/watch.h"

namespace rvx::console {

const std::vector<Command>& OperationCommands() {
    static const std::vector<Command> commands = {
        {"demo", "A tour of the module on the built-in lab (the default command)", WithoutOptions<DemoCommand>, false,
         false},
        {"watch", "The eight connection slots, live, until Ctrl-C", WithoutOptions<WatchCommand>, false, false, true},
        {"models", "The model catalogue", WithoutOptions<ModelsCommand>, false, false},
        {"connections", "The connection table", WithoutOptions<ConnectionsCommand>, true, false},
        {"info", "Phone information with the firmware offers", WithoutOptions<InfoCommand>, true, true},
        {"offers", "Firmware update information", WithoutOptions<OffersCommand>, true, true},
        {"update", "Firmware update", SetUpUpdate, true, true},
        {"selftest", "Self test", WithoutOptions<SelfTestCommand>, true, true},
        {"backup", "Backup of the user data", WithoutOptions<BackupCommand>, true, true},
        {"restore", "Restore of the user data", SetUpRestore, true, true},
        {"settings definitions", "Settings definitions", WithoutOptions<SettingsDefinitionsCommand>, true, true},
        {"settings defaults", "Settings default values", WithoutOptions<SettingsDefaultsCommand>, true, true},
        {"settings write", "Settings written to the phone", SetUpSettingsWrite, true, true},
        {"manualtest", "Manual hardware test", SetUpManualTest, true, true},
        {"psn", "Product serial number", WithoutOptions<PsnCommand>, true, true},
        {"modelinfo", "Model description", SetUpModelInfo, true, true},
        {"settings-file write", "Settings file written", SetUpSettingsFileWrite, true, true},
        {"settings-file read", "Settings file read", SetUpSettingsFileRead, true, true},
        {"settings-file queue", "Queued settings files written to the phone", SetUpSettingsFileQueue, true, true},
    };
    return commands;
}

}  // namespace rvx::console
