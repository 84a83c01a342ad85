#pragma once
// The console's run: arguments in, a session on the module, the command's
// results out, an exit status back.
#include <string>
#include <vector>

#include "host/console/exit_status.h"
#include "host/console/output/screen.h"

namespace rvx::console {

// `args` without the program name, UTF-8.
int RunConsole(const std::vector<std::string>& args, Streams streams);

}  // namespace rvx::console
