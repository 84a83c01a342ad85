/*
 * Defines the console's commands as one constant table, where each row ties a name and a help text
 * to a function and to flags that state what the command needs. Rows with options of their own
 * name a SetUp function; the others wrap the plain command in WithoutOptions. A name of two words,
 * such as "settings write", has its first word described in the group table, so the two tables
 * have to agree.
 */
#include "host/console/commands/command_table.h"

#include "host/console/commands/catalogue_commands.h"
#include "host/console/commands/demo.h"
#include "host/console/commands/ext_commands.h"
#include "host/console/commands/lab_packages.h"
#include "host/console/commands/phone_commands.h"
#include "host/console/commands/watch.h"

namespace rvx::console {

namespace {

// A command on one phone: the listener looks first, then the connection is chosen.
constexpr unsigned kOnPhone = kNeedsPhones | kOnConnection;

}  // namespace

// The table is a local static: it is built once, on the first call, and lives until the program
// ends, so references into it stay valid.
const std::vector<Command>& OperationCommands() {
    // The demo has no kNeedsPhones, because its first step starts the listening itself.
    // "connections" needs phones but no chosen connection, hence kNeedsPhones alone instead of
    // kOnPhone.
    static const std::vector<Command> commands = {
        {"demo", "A tour of the module on the built-in lab (the default command)", WithoutOptions<DemoCommand>,
         kOwnHeadings},
        {"watch", "The eight connection slots, live, until Ctrl-C", WithoutOptions<WatchCommand>,
         kUntilCtrlC | kFollowsPhones},
        {"models", "The model catalogue", WithoutOptions<ModelsCommand>},
        {"connections", "The connection table", WithoutOptions<ConnectionsCommand>, kNeedsPhones},
        {"info", "Phone information with the firmware offers", WithoutOptions<InfoCommand>, kOnPhone},
        {"offers", "Firmware update information", WithoutOptions<OffersCommand>, kOnPhone},
        {"update", "Firmware update", SetUpUpdate, kOnPhone},
        {"selftest", "Self test", WithoutOptions<SelfTestCommand>, kOnPhone},
        {"backup", "Backup of the user data", WithoutOptions<BackupCommand>, kOnPhone},
        {"restore", "Restore of the user data", SetUpRestore, kOnPhone},
        {"settings definitions", "Settings definitions", WithoutOptions<SettingsDefinitionsCommand>, kOnPhone},
        {"settings defaults", "Settings default values", WithoutOptions<SettingsDefaultsCommand>, kOnPhone},
        {"settings write", "Settings written to the phone", SetUpSettingsWrite, kOnPhone},
        {"manualtest", "Manual hardware test", SetUpManualTest, kOnPhone},
        {"psn", "Product serial number", WithoutOptions<PsnCommand>, kOnPhone},
        {"modelinfo", "Model description", SetUpModelInfo, kOnPhone},
        {"settings-file write", "Settings file written", SetUpSettingsFileWrite, kOnPhone},
        {"settings-file read", "Settings file read", SetUpSettingsFileRead, kOnPhone},
        {"settings-file queue", "Queued settings files written to the phone", SetUpSettingsFileQueue, kOnPhone},
        {"lab-packages", "The lab's package folder for a lab file, written to a folder (a dry run)", SetUpLabPackages,
         kNoModule},
    };
    return commands;
}

// Each name here is the whole first word of a two-word command, so "settings" does not cover
// "settings-file write".
const std::vector<CommandGroup>& CommandGroups() {
    static const std::vector<CommandGroup> groups = {
        {"settings", "Settings of the main interface"},
        {"settings-file", "Settings files of the extended interface"},
    };
    return groups;
}

}  // namespace rvx::console
