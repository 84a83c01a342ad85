#pragma once
// The operations of the extended interface on one phone.
#include "host/console/commands/command.h"

namespace rvx::console {

int PsnCommand(Context& context);
int ModelInfoCommand(Context& context);
int ManualTestCommand(Context& context);
int SettingsFileWriteCommand(Context& context);
int SettingsFileReadCommand(Context& context);
int SettingsFileQueueCommand(Context& context);

}  // namespace rvx::console
