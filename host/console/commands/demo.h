#pragma once
// The guided tour of the module on the lab.
#include "host/console/commands/command.h"

namespace rvx::console {

int DemoCommand(Context& context);

}  // namespace rvx::console
