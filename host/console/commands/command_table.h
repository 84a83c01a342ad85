#pragma once
// The command table: every command the console knows, in the order the usage
// lists them.
#include <vector>

#include "host/console/commands/command.h"

namespace rvx::console {

// The command a run without one gets.
constexpr char kDefaultCommand[] = "demo";

const std::vector<Command>& OperationCommands();
const std::vector<CommandGroup>& CommandGroups();

}  // namespace rvx::console
