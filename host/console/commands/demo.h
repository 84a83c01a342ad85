#pragma once
// The guided tour of the module on the lab, and the live slot view.
#include "host/console/commands/command.h"

namespace rvx::console {

int DemoCommand(Context& context);
int WatchCommand(Context& context);

}  // namespace rvx::console
