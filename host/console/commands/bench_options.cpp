/*
 * Registers the bench options and turns their parsed values into a deployment request and, later,
 * into the place of the module's debug log. PrepareBenchRequest comes before the deployment, since
 * it fills the request; ModuleLogOf needs the finished deployment, which alone knows its folder.
 */
#include "host/console/commands/bench_options.h"

#include <CLI/CLI.hpp>

#include "host/console/commands/command_support.h"
#include "host/console/output/texts.h"

namespace rvx::console {

void AddBenchOptions(CLI::App& app, GlobalOptions& global) {
    app.add_option("--installed", global.installedFolder,
                   "load the module from this installation folder, with its companions and settings; no lab")
        ->transform(AbsolutePath);
    app.add_option("--workdir", global.workFolder,
                   "the console's working folder with --installed (kept); a scratch folder without it")
        ->transform(AbsolutePath);
    app.add_option("--log", global.logFile,
                   "append every event of the run, time-stamped, and the module's debug lines to this file")
        ->transform(AbsolutePath);
}

// An installation brings its own log path and start offset; a lab deployment's log lies in its
// folder and is read from 0.
ModuleLog ModuleLogOf(const GlobalOptions& global, const Deployment& deployment) {
    if (global.logFile.empty()) return {};
    if (deployment.Installed()) return {deployment.InstalledAt().debugLogFile, deployment.InstalledAt().debugLogStart};
    return {deployment.Folder() + kModuleLogName, 0};
}

bool PrepareBenchRequest(const GlobalOptions& global, DeploymentRequest& request, std::string& error) {
    if (!global.logFile.empty()) request.moduleLogFile = kModuleLogName;
    if (global.installedFolder.empty()) {
        if (!global.workFolder.empty()) error = "--workdir goes with --installed";
        // The answer is read back from `error`, so it must come in empty.
        return error.empty();
    }
    struct Refused {
        bool given;
        const char* option;
    };
    // Judged by value, not by what was typed: `--speed 1` equals the default and passes. The first
    // match in this order is the one reported.
    const Refused refused[] = {{!global.labFile.empty(), "--lab"},
                               {!global.packageFolder.empty(), "--packages"},
                               {!global.moduleFile.empty(), "--module"},
                               {global.speed != 1, "--speed"},
                               {global.debugLines, "--debug"}};
    for (const Refused& option : refused)
        if (option.given) {
            error = std::string(option.option) +
                    " does not apply with --installed: the installation's own files and settings hold";
            return false;
        }
    request.installedFolder = Wide(global.installedFolder);
    request.workFolder = Wide(global.workFolder);
    // Undoes the name that --log put there at the top.
    request.moduleLogFile.clear();  // the installation's settings say where its debug lines go
    return true;
}

}  // namespace rvx::console
