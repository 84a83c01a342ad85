#pragma once
// The operations of the main interface on one phone.
#include "host/console/commands/command.h"

namespace rvx::console {

int InfoCommand(Context& context);
int OffersCommand(Context& context);
int UpdateCommand(Context& context);
int SelfTestCommand(Context& context);
int BackupCommand(Context& context);
int RestoreCommand(Context& context);
int SettingsDefinitionsCommand(Context& context);
int SettingsDefaultsCommand(Context& context);
int SettingsWriteCommand(Context& context);

}  // namespace rvx::console
