/*
 * Declares the commands that show the module's model and connection lists.
 */
#pragma once
#include "host/console/commands/command.h"

namespace rvx::console {

int ModelsCommand(Context& context);
int ConnectionsCommand(Context& context);

}  // namespace rvx::console
