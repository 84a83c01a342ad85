#pragma once
// The global options of the console's bench work: --installed (the module
// of an installation, no lab), --workdir, --log (the bench log).
#include <cstdint>
#include <string>

#include "host/console/commands/command.h"
#include "host/console/runtime/deployment.h"

namespace rvx::console {

// The module's debug log in a lab deployment, beside the module (--log).
constexpr wchar_t kModuleLogName[] = L"module-debug.log";

void AddBenchOptions(CLI::App& app, GlobalOptions& global);
// The module's debug log file the bench log follows, and from where; none
// without --log.
struct ModuleLog {
    std::wstring path;
    std::uintmax_t offset = 0;
};
ModuleLog ModuleLogOf(const GlobalOptions& global, const Deployment& deployment);

// Adds the bench options' part to `request`; false with the usage error
// when options that cannot go together were given.
bool PrepareBenchRequest(const GlobalOptions& global, DeploymentRequest& request, std::string& error);

}  // namespace rvx::console
