#pragma once
// The live slot view.
#include "host/console/commands/command.h"

namespace rvx::console {

int WatchCommand(Context& context);

}  // namespace rvx::console
