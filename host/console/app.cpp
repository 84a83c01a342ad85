#include "host/console/app.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <CLI/CLI.hpp>

#include "host/console/commands/command_table.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"

namespace rvx::console {
namespace {

constexpr int kMaxSpeed = 1000;

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(Wide(path)), ignored);
    return absolute.empty() ? path : Narrow(absolute.wstring());
}

void AddGlobalOptions(CLI::App& app, GlobalOptions& global) {
    app.add_option("--lab", global.labFile, "a lab file of one's own (docs/phone-lab.md); the built-in lab without it");
    app.add_option("--packages", global.packageFolder,
                   "a firmware package folder of one's own; generated for the lab's phones without it");
    app.add_option("--speed", global.speed, "run the module's and the lab's clocks N times faster (1 to 1000)")
        ->check(CLI::Range(1, kMaxSpeed));
    app.add_option("--save", global.saveFolder, "keep the result files the module hands over in this folder");
    app.add_option("--module", global.moduleFile, "the module file to load; the one beside the console without it");
    app.add_flag("--json", global.json, "one JSON document on standard output, progress as JSON lines on standard error");
    app.add_flag("--debug", global.debugLines, "the module's debug lines on standard error (Linux)");
}

void AddCommandOptions(CLI::App& sub, const Command& command, CommandOptions& options) {
    std::string name = command.name;
    if (command.onConnection)
        sub.add_option("connection", options.connection,
                       "connection id, \"USB 65\" or 65; the first connected phone when left out");
    if (name == "update") {
        sub.add_option("--firmware", options.firmwareId, "the firmware id to flash; the first one offered without it");
        sub.add_flag("--refurbish", options.refurbish, "a refurbish run");
    } else if (name == "restore") {
        sub.add_option("--backup-id", options.backupId, "the backup to restore");
    } else if (name == "settings write") {
        sub.add_option("--file", options.settingsFile, "the settings to write; the sample default values without it");
    } else if (name == "manualtest") {
        sub.add_option("--test", options.testName,
                       "run this test (\"Vibra test\", \"Speaker test\", ...) instead of the module's definitions");
    } else if (name == "modelinfo") {
        sub.add_option("--designator", options.designator, "type designator; the phone's own without it");
    } else if (name.rfind("settings-file ", 0) == 0) {
        auto* path = sub.add_option("--path", options.paths, "the local settings file")->required();
        if (name != "settings-file queue") path->expected(1);
        sub.add_option("--name", options.name, "the settings file's name");
        if (name == "settings-file write") sub.add_option("--text", options.text, "the text to write");
    }
}

CLI::App& SubcommandFor(CLI::App& app, const std::string& path, const std::string& summary) {
    CLI::App* parent = &app;
    std::string rest = path;
    for (auto space = rest.find(' '); space != std::string::npos; space = rest.find(' ')) {
        std::string group = rest.substr(0, space);
        CLI::App* existing = nullptr;
        try {
            existing = parent->get_subcommand(group);
        } catch (const CLI::OptionNotFound&) {
        }
        if (!existing) {
            existing = parent->add_subcommand(group, group == "settings" ? "Settings of the main interface"
                                                                         : "Settings files of the extended interface");
            existing->require_subcommand(1);
        }
        parent = existing;
        rest = rest.substr(space + 1);
    }
    return *parent->add_subcommand(rest, summary);
}

const Command* ChosenCommand(const std::map<CLI::App*, const Command*>& commands) {
    for (const auto& [sub, command] : commands)
        if (sub->parsed()) return command;
    return nullptr;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : OperationCommands())
        if (name == command.name) return &command;
    return nullptr;
}

void MakePathsAbsolute(GlobalOptions& global, CommandOptions& options) {
    for (std::string* path : {&global.labFile, &global.packageFolder, &global.moduleFile, &global.saveFolder,
                              &options.settingsFile})
        *path = AbsolutePath(*path);
    for (std::string& path : options.paths) path = AbsolutePath(path);
}

int ExitStatusFor(const Command& command, int result) {
    if (Interrupts::Instance().Interrupted() && !command.untilCtrlC) return kExitInterrupted;
    if (result == kResultAmbiguousArgument) return kExitUsage;
    return result == 0 ? kExitSuccess : kExitOperationFailed;
}

int RunCommand(const Command& command, GlobalOptions& global, CommandOptions& options, Screen& screen) {
    Session session(screen);
    DeploymentRequest request{Wide(global.moduleFile), Wide(global.labFile), Wide(global.packageFolder), global.speed,
                              global.debugLines};
    std::string error;
    screen.Document()["command"] = command.name;
    if (!session.Start(request, error)) {
        screen.Error(error);
        screen.Document()["error"] = error;
        session.End();
        screen.WriteDocument();
        return kExitSetUp;
    }
    if (command.needsPhones) {
        screen.Line("Waiting for the module's listener to find the phones ...");
        session.ListenForPhones();
        if (Interrupts::Instance().Interrupted()) return kExitInterrupted;
    }
    if (command.onConnection) {
        auto connection = session.Connection(options.connection);
        if (!connection) {
            std::string none = "no phone is connected, so there is nothing to run " + std::string(command.name) + " on";
            screen.Error(none);
            screen.Document()["error"] = none;
            session.End();
            screen.WriteDocument();
            return kExitOperationFailed;
        }
        options.connection = Narrow(*connection);
        screen.Document()["connection"] = options.connection;
    }
    // The demo heads each of its steps itself.
    if (std::string(command.name) != kDefaultCommand)
        screen.Heading(command.onConnection ? std::string(command.summary) + " on " + options.connection
                                            : std::string(command.summary));
    Context context{session, screen, global, options};
    int result = command.run(context);
    session.End();
    screen.WriteDocument();
    return ExitStatusFor(command, result);
}

}  // namespace

int RunConsole(const std::vector<std::string>& args, Streams streams) {
    CLI::App app("rvx-console: a host of its own for the phone service module, on the phone lab", "rvx-console");
    app.fallthrough();
    app.require_subcommand(0, 1);
    GlobalOptions global;
    CommandOptions options;
    AddGlobalOptions(app, global);
    std::map<CLI::App*, const Command*> commands;
    for (const Command& command : OperationCommands()) {
        CLI::App& sub = SubcommandFor(app, command.name, command.summary);
        AddCommandOptions(sub, command, options);
        commands[&sub] = &command;
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        streams.out << app.help();
        return kExitSuccess;
    } catch (const CLI::CallForAllHelp&) {
        streams.out << app.help("", CLI::AppFormatMode::All);
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        // An unknown word ends up left over, behind the missing-command error.
        std::vector<std::string> left = app.remaining();
        std::string message = left.empty() ? std::string(error.what()) : "unknown command or argument: " + Join(left, " ");
        streams.err << "rvx-console: " << message << "\nRun rvx-console --help for the commands and options.\n";
        return kExitUsage;
    }
    const Command* command = ChosenCommand(commands);
    if (!command) command = FindCommand(kDefaultCommand);
    MakePathsAbsolute(global, options);

    Screen screen(streams, global.json);
    Interrupts::Instance().SetMessageSink([&screen](const std::string& text) { screen.Error(text); });
    int status = RunCommand(*command, global, options, screen);
    Interrupts::Instance().SetMessageSink(nullptr);
    return status;
}

}  // namespace rvx::console
