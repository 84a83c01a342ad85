#include "host/console/commands/command_table.h"

#include "host/console/commands/catalogue_commands.h"
#include "host/console/commands/demo.h"
#include "host/console/commands/ext_commands.h"
#include "host/console/commands/phone_commands.h"
#include "host/console/commands/watch.h"

namespace rvx::console {

const std::vector<Command>& OperationCommands() {
    static const std::vector<Command> commands = {
        {"demo", "A tour of the module on the built-in lab (the default command)", DemoCommand, false, false},
        {"watch", "The eight connection slots, live, until Ctrl-C", WatchCommand, false, false, true},
        {"models", "The model catalogue", ModelsCommand, false, false},
        {"connections", "The connection table", ConnectionsCommand, true, false},
        {"info", "Phone information with the firmware offers", InfoCommand, true, true},
        {"offers", "Firmware update information", OffersCommand, true, true},
        {"update", "Firmware update", UpdateCommand, true, true},
        {"selftest", "Self test", SelfTestCommand, true, true},
        {"backup", "Backup of the user data", BackupCommand, true, true},
        {"restore", "Restore of the user data", RestoreCommand, true, true},
        {"settings definitions", "Settings definitions", SettingsDefinitionsCommand, true, true},
        {"settings defaults", "Settings default values", SettingsDefaultsCommand, true, true},
        {"settings write", "Settings written to the phone", SettingsWriteCommand, true, true},
        {"manualtest", "Manual hardware test", ManualTestCommand, true, true},
        {"psn", "Product serial number", PsnCommand, true, true},
        {"modelinfo", "Model description", ModelInfoCommand, true, true},
        {"settings-file write", "Settings file written", SettingsFileWriteCommand, true, true},
        {"settings-file read", "Settings file read", SettingsFileReadCommand, true, true},
        {"settings-file queue", "Queued settings files written to the phone", SettingsFileQueueCommand, true, true},
    };
    return commands;
}

}  // namespace rvx::console
