#pragma once
// lab-packages: the lab's generated package folder for a lab file, written
// where one asks (a dry run of an installation's package folder). Loads the
// lab, not the module.
#include "host/console/commands/command.h"

namespace rvx::console {

Runner SetUpLabPackages(CLI::App& sub);

}  // namespace rvx::console
