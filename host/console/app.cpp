#include "host/console/app.h"

#include <algorithm>
#include <map>

#include <CLI/CLI.hpp>

#include "host/console/commands/bench_options.h"
#include "host/console/commands/bench_runner.h"
#include "host/console/commands/command_support.h"
#include "host/console/commands/command_table.h"
#include "host/console/output/bench_log.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"

namespace rvx::console {
namespace {

constexpr int kMaxSpeed = 1000;

// A command as this run set it up on its subcommand.
struct SetUpCommand {
    const Command* command;
    Runner run;
};

void AddGlobalOptions(CLI::App& app, GlobalOptions& global) {
    app.add_option("--lab", global.labFile, "a lab file of one's own (docs/phone-lab.md); the built-in lab without it")
        ->transform(AbsolutePath);
    app.add_option("--packages", global.packageFolder,
                   "a firmware package folder of one's own; generated for the lab's phones without it")
        ->transform(AbsolutePath);
    app.add_option("--speed", global.speed, "run the module's and the lab's clocks N times faster (1 to 1000)")
        ->check(CLI::Range(1, kMaxSpeed));
    app.add_option("--save", global.saveFolder, "keep the result files the module hands over in this folder")
        ->transform(AbsolutePath);
    app.add_option("--module", global.moduleFile, "the module file to load; the one beside the console without it")
        ->transform(AbsolutePath);
    app.add_flag("--json", global.json,
                 "one JSON document on standard output, progress as JSON lines on standard error");
    app.add_flag("--debug", global.debugLines, "the module's debug lines on standard error (Linux)");
    AddBenchOptions(app, global);
}

// The connections every command on one works on, then the command's own options.
Runner SetUp(CLI::App& sub, const Command& command, PhoneSelection& phones) {
    if (command.Has(kOnConnection)) AddPhoneSelection(sub, phones);
    return command.setUp(sub);
}

std::string GroupSummary(const std::string& group) {
    for (const CommandGroup& known : CommandGroups())
        if (group == known.name) return known.summary;
    return {};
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
            existing = parent->add_subcommand(group, GroupSummary(group));
            existing->require_subcommand(1);
        }
        parent = existing;
        rest = rest.substr(space + 1);
    }
    return *parent->add_subcommand(rest, summary);
}

// The command the arguments named, else the default one.
const SetUpCommand& ChosenCommand(const std::map<CLI::App*, SetUpCommand>& commands) {
    const SetUpCommand* fallback = nullptr;
    for (const auto& [sub, chosen] : commands) {
        if (sub->parsed()) return chosen;
        if (std::string(chosen.command->name) == kDefaultCommand) fallback = &chosen;
    }
    return *fallback;
}

int ExitStatusFor(const Command& command, int result) {
    if (Interrupts::Instance().Interrupted() && !command.Has(kUntilCtrlC)) return kExitInterrupted;
    if (result == kResultAmbiguousArgument) return kExitUsage;
    return result == 0 ? kExitSuccess : kExitOperationFailed;
}

int RunCommand(const SetUpCommand& chosen, const GlobalOptions& global, const PhoneSelection& phones, Screen& screen,
               BenchLog& log) {
    const Command& command = *chosen.command;
    const std::string connectionGiven = phones.connections.empty() ? std::string() : phones.connections.front();
    Session session(screen);
    DeploymentRequest request{Wide(global.moduleFile),
                              Wide(global.labFile),
                              Wide(global.packageFolder),
                              global.speed,
                              global.debugLines,
                              {},
                              {},
                              {}};
    std::string error;
    screen.Document()["command"] = command.name;
    if (phones.all && !command.Has(kOnConnection)) error = "--all goes with a command on phones";
    if (!error.empty() || !PrepareBenchRequest(global, request, error)) {
        screen.Error(error);
        return kExitUsage;
    }
    if (command.Has(kNoModule)) {
        screen.Heading(command.summary);
        Context context{session, screen, global, {}};
        int status = chosen.run(context);
        screen.WriteDocument();
        return status;
    }
    if (!session.Start(request, error)) {
        screen.Error(error);
        screen.Document()["error"] = error;
        session.End();
        screen.WriteDocument();
        return kExitSetUp;
    }
    ModuleLog moduleLog = ModuleLogOf(global, session.Deployed());
    AppendedLinesFollower moduleLines(log, moduleLog.path, moduleLog.offset);
    if (command.Has(kNeedsPhones)) {
        screen.Line("Waiting for the module's listener to find the phones ...");
        session.ListenForPhones();
        if (Interrupts::Instance().Interrupted()) return kExitInterrupted;
    }
    if (command.Has(kOnConnection) && phones.Several()) {
        Context context{session, screen, global, {}};
        int status = RunOnSeveralPhones(context, command.summary, chosen.run, phones,
                                        [&command](int result) { return ExitStatusFor(command, result); });
        session.End();
        screen.WriteDocument();
        return status;
    }
    std::string connectionId;
    if (command.Has(kOnConnection)) {
        auto connection = session.Connection(connectionGiven);
        if (!connection) {
            std::string none = "no phone is connected, so there is nothing to run " + std::string(command.name) + " on";
            screen.Error(none);
            screen.Document()["error"] = none;
            session.End();
            screen.WriteDocument();
            return kExitOperationFailed;
        }
        connectionId = Narrow(*connection);
        screen.Document()["connection"] = connectionId;
    }
    if (!command.Has(kOwnHeadings))
        screen.Heading(command.Has(kOnConnection) ? std::string(command.summary) + " on " + connectionId
                                                  : std::string(command.summary));
    Context context{session, screen, global, connectionId};
    int result = chosen.run(context);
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
    PhoneSelection phones;
    AddGlobalOptions(app, global);
    AddAllPhonesOption(app, phones);
    std::map<CLI::App*, SetUpCommand> commands;
    for (const Command& command : OperationCommands()) {
        CLI::App& sub = SubcommandFor(app, command.name, command.summary);
        commands[&sub] = {&command, SetUp(sub, command, phones)};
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
        std::string message =
            left.empty() ? std::string(error.what()) : "unknown command or argument: " + Join(left, " ");
        streams.err << "rvx-console: " << message << "\nRun rvx-console --help for the commands and options.\n";
        return kExitUsage;
    }
    const SetUpCommand& chosen = ChosenCommand(commands);

    BenchLog log;
    std::string logError;
    if (!log.Open(Wide(global.logFile), logError)) {
        streams.err << "rvx-console: " << logError << "\n";
        return kExitSetUp;
    }
    log.Write("command", "rvx-console " + Join(args, " "));
    Screen screen(log.Tee(streams), global.json);
    Interrupts::Instance().SetMessageSink([&screen](const std::string& text) { screen.Error(text); });
    int status = RunCommand(chosen, global, phones, screen, log);
    Interrupts::Instance().SetMessageSink(nullptr);
    log.Write("exit", std::to_string(status));
    return status;
}

}  // namespace rvx::console
