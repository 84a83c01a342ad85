/*
 * Declares two commands that take the run's context and answer a code.
 */
#pragma once
#include "host/console/commands.h"

namespace rvx::console {

int ModelsCommand(Context& context);
int ConnectionsCommand(Context& context);

}  // namespace rvx::console
