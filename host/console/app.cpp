/*
 * Turns the command line of rvx-console into one command run and its exit status. RunConsole
 * builds the CLI11 parser from the command table, answers help, version and manual page requests
 * itself, then opens the bench log and hands the chosen command to RunCommand. That checks the
 * request, starts a Session, waits for phones where the command needs them, runs the command, ends
 * the session and writes the result document. GlobalOptions and PhoneSelection are filled by the
 * parse through references, so nothing may read them before it has succeeded.
 */
#include "host/console/app.h"

#include <algorithm>
#include <map>
#include <optional>

#include <CLI/CLI.hpp>

#include "host/console/commands/bench_options.h"
#include "host/console/commands/bench_runner.h"
#include "host/console/commands/command_support.h"
#include "host/console/commands/command_table.h"
#include "host/console/help_pages.h"
#include "host/console/output/bench_log.h"
#include "host/console/output/result_codes.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"
#include "host/console/runtime/lab_control.h"
#include "platform/platform.h"
#include "rvx/exports.h"

namespace rvx::console {
namespace {

// The limits of speed and slots are also spelled out in the messages of SpeedValue, SlotArgument
// and the --speed help, so a change here needs those texts changed too.
constexpr int kMaxSpeed = 1000;
constexpr int kFirstSlot = 65;
constexpr int kLastSlot = 72;
// More digits than any slot or speed has: no number this long is valid.
constexpr std::size_t kMostDigits = 4;
// An array, not a pointer, because SlotArgument takes the prefix's length from sizeof, less the
// terminating zero: 4 characters.
constexpr char kSlotPrefix[] = "USB ";
// One name in two widths: the wide one for the platform call, the narrow one for labFrom, which is
// printed and put in the document.
constexpr wchar_t kLabVariable[] = L"RVX_PHONE_LAB";
constexpr char kLabVariableName[] = "RVX_PHONE_LAB";
constexpr char kLabOption[] = "--lab";
constexpr char kSaveProbeFile[] = "rvx-console-write-check.tmp";

// A whole number of a few digits, else nothing.
std::optional<int> WholeNumber(const std::string& text) {
    // The length test keeps std::stoi from overflowing: four digits give at most 9999. A limit
    // above that would need kMostDigits raised as well.
    if (!AllDigits(text) || text.size() > kMostDigits) return std::nullopt;
    return std::stoi(text);
}

// The connection argument as a slot id: "USB 65" to "USB 72", or only the
// number; anything else names no slot.
std::string SlotArgument(const std::string& given) {
    // The prefix counts only at position 0. "USB 65" becomes "65", while a bare "65" passes
    // unchanged.
    std::string number = given.rfind(kSlotPrefix, 0) == 0 ? given.substr(sizeof(kSlotPrefix) - 1) : given;
    std::optional<int> slot = WholeNumber(number);
    // The id is rebuilt from the number, so "65", "0065" and "USB 65" all give "USB 65", the one
    // spelling the rest of the run compares.
    if (slot && *slot >= kFirstSlot && *slot <= kLastSlot) return kSlotPrefix + std::to_string(*slot);
    // ValidationError is a ParseError, so a bad slot ends in RunConsole's usage branch before any
    // session exists.
    throw CLI::ValidationError("\"" + given +
                               "\" is no connection slot; the slots are \"USB 65\" to \"USB 72\" (or 65 to 72)");
}

// --speed: a whole number in range, said as such when it is none.
CLI::Validator SpeedValue() {
    // CLI11 takes an empty string from a validator as valid and any other text as the error
    // message.
    return CLI::Validator(
        [](std::string& given) -> std::string {
            std::optional<int> speed = WholeNumber(given);
            // Tested before the range so the message fits the input: "fast" is no whole number,
            // whereas "20000" is one but has too many digits for WholeNumber, and so is reported
            // as out of range.
            if (!AllDigits(given)) return given + " is not a whole number (give one from 1 to 1000)";
            if (!speed || *speed < 1 || *speed > kMaxSpeed) return given + " is not in the range 1 to 1000";
            return {};
        },
        "1 to 1000");
}

// A command as this run set it up on its subcommand.
struct SetUpCommand {
    // Points at an entry of the table from OperationCommands(), not a copy, so that table must
    // outlive the map of commands.
    const Command* command;
    Runner run;
};

// What a run does instead of a command: the help of one, the versions, the manual page.
struct AboutRequests {
    bool version = false;
    bool manPage = false;
    // Null until RunConsole adds the subcommand; the parser owns it.
    CLI::App* help = nullptr;  // the help command; its words are what follows it
};

// Binds the options to fields of global and about by reference. CLI11 writes through these
// references during the parse, so both objects must still exist then.
void AddGlobalOptions(CLI::App& app, GlobalOptions& global, AboutRequests& about) {
    app.add_option("--lab", global.labFile, "a lab file of one's own (docs/phone-lab.md); the built-in lab without it")
        ->type_name("FILE")
        ->transform(AbsolutePath);
    app.add_option("--packages", global.packageFolder,
                   "a firmware package folder of one's own; generated for the lab's phones without it")
        ->type_name("DIR")
        ->transform(AbsolutePath);
    app.add_option("--speed", global.speed, "run the module's and the lab's clocks N times faster (1 to 1000)")
        ->type_name("N")
        ->check(SpeedValue());
    app.add_option("--save", global.saveFolder, "keep the result files the module hands over in this folder")
        ->type_name("DIR")
        ->transform(AbsolutePath);
    app.add_option("--module", global.moduleFile, "the module file to load; the one beside the console without it")
        ->type_name("FILE")
        ->transform(AbsolutePath);
    app.add_flag("--json", global.json,
                 "one JSON document on standard output, progress as JSON lines on standard error");
    app.add_flag("--debug", global.debugLines, "the module's debug lines on standard error (Linux)");
    app.add_flag("--version", about.version, "the console's version and the version the module file carries");
    // Hidden: the build makes the manual page with it.
    app.add_flag("--man", about.manPage, "the manual page in roff")->group("");
    AddBenchOptions(app, global);
}

std::wstring ModuleFileOf(const GlobalOptions& global) {
    return global.moduleFile.empty() ? platform::HostExecutableFolder() + kModuleFileName : Wide(global.moduleFile);
}

// The (sub)command the words name; null when they name none.
const CLI::App* CommandNamed(const CLI::App& app, const std::vector<std::string>& words) {
    // With no words the loop is skipped and the program itself is the answer, which makes a plain
    // "help" show the top page.
    const CLI::App* command = &app;
    for (const std::string& word : words) {
        const CLI::App* next = nullptr;
        // The filter that accepts everything is needed: without one, CLI11 lists just the
        // subcommands that were parsed, and here that would be help itself.
        for (const CLI::App* sub : command->get_subcommands([](const CLI::App*) { return true; }))
            if (sub->get_name() == word) next = sub;
        if (!next) return nullptr;
        command = next;
    }
    return command;
}

int ShowHelp(const CLI::App& app, const CLI::App& help, Streams& streams) {
    // The help subcommand is a prefix command, so CLI11 leaves the words after it unparsed and
    // they are collected here.
    std::vector<std::string> words = help.remaining();
    const CLI::App* command = CommandNamed(app, words);
    if (!command) {
        streams.err << "rvx-console: help: no command \"" << Join(words, " ")
                    << "\"\nRun rvx-console --help for the commands and options.\n";
        return kExitUsage;
    }
    // The usage line names the whole command: rvx-console settings write.
    std::vector<std::string> above = {"rvx-console"};
    // The last word is left out because CLI11's help adds the command's own name after this
    // prefix: for "settings write" the prefix is "rvx-console settings". The emptiness test guards
    // the end() - 1.
    if (!words.empty()) above.insert(above.end(), words.begin(), words.end() - 1);
    streams.out << command->help(words.empty() ? std::string() : Join(above, " "));
    return kExitSuccess;
}

// The connections every command on one works on, then the command's own options.
Runner SetUp(CLI::App& sub, const Command& command, PhoneSelection& phones) {
    // The transform runs during the parse, so phones.connections holds ids in the form "USB 65"
    // however they were typed.
    if (command.Has(kOnConnection)) AddPhoneSelection(sub, phones)->transform(SlotArgument);
    return command.setUp(sub);
}

std::string GroupSummary(const std::string& group) {
    for (const CommandGroup& known : CommandGroups())
        if (group == known.name) return known.summary;
    return {};
}

// Creates the subcommand for a path of space-separated words, making each group on the way once.
// For "settings write" it finds or adds "settings", then adds "write" below it. The reference
// stays valid as more are added, since CLI11 keeps subcommands behind pointers; RunConsole relies
// on this for its map keys.
CLI::App& SubcommandFor(CLI::App& app, const std::string& path, const std::string& summary) {
    CLI::App* parent = &app;
    std::string rest = path;
    for (auto space = rest.find(' '); space != std::string::npos; space = rest.find(' ')) {
        std::string group = rest.substr(0, space);
        CLI::App* existing = nullptr;
        try {
            // CLI11 throws for an unknown name instead of returning null; the empty catch leaves
            // existing null, which means the group has yet to be made.
            existing = parent->get_subcommand(group);
        } catch (const CLI::OptionNotFound&) {
        }
        if (!existing) {
            existing = parent->add_subcommand(group, GroupSummary(group));
            // A group does nothing by itself, so naming it without one of its commands is a usage
            // error.
            existing->require_subcommand(1);
        }
        parent = existing;
        rest = rest.substr(space + 1);
    }
    return *parent->add_subcommand(rest, summary);
}

// The command the arguments named, else the default one.
const SetUpCommand& ChosenCommand(const std::map<CLI::App*, SetUpCommand>& commands) {
    // The map is ordered by address, which does no harm: the parser lets through at most one
    // command. kDefaultCommand must name an entry of the table, because fallback is dereferenced
    // without a test.
    const SetUpCommand* fallback = nullptr;
    for (const auto& [sub, chosen] : commands) {
        if (sub->parsed()) return chosen;
        if (std::string(chosen.command->name) == kDefaultCommand) fallback = &chosen;
    }
    return *fallback;
}

// The order sets which cause wins. An interruption outranks the command's result, except for
// commands that run until Ctrl-C, where it is the normal way to end. An unwritten file comes next,
// so a result of 0 with a file missing still counts as a failure.
int ExitStatusFor(const Command& command, int result, const Session& session) {
    if (Interrupts::Instance().Interrupted() && !command.Has(kUntilCtrlC)) return kExitInterrupted;
    if (session.LeftAFileUnwritten()) return kExitSetUp;
    if (result == kResultAmbiguousArgument) return kExitUsage;
    return result == 0 ? kExitSuccess : kExitOperationFailed;
}

// --lab, else the file RVX_PHONE_LAB names (from the start folder too), else
// the built-in lab. An installation has no lab of the console's: there the
// variable is for the companions installed, if they are the lab's.
void ChooseLab(GlobalOptions& global) {
    // Leaves labFrom empty, as does the return for an unset variable below. LabLine therefore
    // tests the installation first and takes an empty labFrom as the built-in lab.
    if (!global.installedFolder.empty()) return;
    if (!global.labFile.empty()) {
        global.labFrom = kLabOption;
        return;
    }
    std::wstring named = platform::EnvironmentVariable(kLabVariable);
    if (named.empty()) return;
    global.labFile = AbsolutePath(Narrow(named));
    global.labFrom = kLabVariableName;
}

std::string LabLine(const GlobalOptions& global) {
    if (!global.installedFolder.empty()) return "Installation: " + global.installedFolder;
    if (global.labFrom.empty()) return "Lab: the built-in lab (three phones on USB 65 to USB 67)";
    return "Lab: " + global.labFile + " (" + global.labFrom + ")";
}

// The --save folder, made when missing and written once, so a folder the run
// cannot write stops it before anything is deployed.
std::string SaveFolderProblem(const std::string& folder) {
    if (folder.empty()) return {};
    std::wstring path = platform::WithTrailingSeparator(Wide(folder));
    // The outcome is not looked at here, since the folder may exist already; writing the probe
    // decides whether it can be used.
    platform::CreateDirectory(path);
    std::wstring probe = path + Wide(kSaveProbeFile);
    if (!platform::WriteWholeFile(probe, "", 0)) return "cannot write in the --save folder " + folder;
    platform::RemoveFile(probe);
    return {};
}

// Ends a run that cannot go on: the message on standard error and in the document.
int Refuse(Session& session, Screen& screen, const std::string& why, int status) {
    // Also called before Session::Start and after it has failed, so Session::End has to cope with
    // a session that never ran. The error goes into the document before it is written.
    screen.Error(why);
    screen.Document()["error"] = why;
    session.End();
    screen.WriteDocument();
    return status;
}

std::string SeenText(const std::vector<std::string>& connected) {
    return connected.empty() ? "none yet" : Join(connected, ", ");
}

// Waits for the listener as long as the command needs it; on a terminal the
// line names the phones announced so far.
void WaitForPhones(const Command& command, Session& session, Screen& screen, const PhoneSelection& phones) {
    // Commands that are not tied to one connection, and runs on several phones, need the full
    // listening time. A single phone lets the wait below be for that slot alone.
    if (!command.Has(kOnConnection) || phones.Several()) {
        screen.Line("Waiting for the module's listener to find the phones ...");
        session.ListenForPhones();
        return;
    }
    // An empty slot means the user named none, and the first phone announced will do.
    const std::string slot = phones.connections.empty() ? std::string() : phones.connections.front();
    std::string phone = slot.empty() ? std::string("the first phone") : "the phone on " + slot;
    screen.Line("Waiting for the module's listener to announce " + phone + " ...");
    if (!screen.OutputIsTerminal()) {
        // No callback here: redrawing a line in place makes sense on a terminal but would fill a
        // redirected output with repeats.
        session.ListenForPhoneOn(slot, nullptr);
        return;
    }
    session.ListenForPhoneOn(slot, [&](const std::vector<std::string>& connected) {
        screen.Redraw({"  phones seen so far: " + SeenText(connected)});
    });
}

// Why a command cannot run on `id`, when it cannot: no phone in the slot, or
// one of a model the module does not serve (GetPhoneInfo finds no product).
std::string PhoneProblem(Context& context, const std::string& id) {
    // Looked up first so that an empty slot is reported as such and not as a model without a
    // product.
    std::vector<std::string> connected = context.session.Alerts().ConnectedIds();
    if (std::find(connected.begin(), connected.end(), id) == connected.end()) return "no phone on " + id;
    PhoneRead read;
    // ReadPhone is given the context and not id, so RunCommand stores the connection there before
    // calling.
    ReadPhone(context, false, read);
    // Any other result, even a failure, lets the command go ahead and report its own outcome.
    if (read.result != kResultNoProduct) return {};
    context.screen.Document()["result"] = {
        {"operation", "GetPhoneInfo"}, {"code", read.result}, {"meaning", ResultMeaning(read.result)}, {"text", ""}};
    std::string model = LabPhoneModel(id);
    return "the module does not serve the phone on " + id + (model.empty() ? "" : ", " + model) +
           " (GetPhoneInfo answers " + std::to_string(read.result) + ")";
}

// A command that loads no module: it answers its exit status itself.
int RunWithoutModule(const SetUpCommand& chosen, const GlobalOptions& global, Session& session, Screen& screen) {
    screen.Heading(chosen.command->summary);
    Context context{session, screen, global, {}};
    int status = chosen.run(context);
    screen.WriteDocument();
    // The status is returned as it is, without ExitStatusFor, and the session needs no End because
    // it was never started.
    return status;
}

void ShowLab(const GlobalOptions& global, Screen& screen) {
    if (global.installedFolder.empty())
        screen.Document()["lab"] = {{"file", global.labFile},
                                    {"from", global.labFrom.empty() ? "built-in" : global.labFrom}};
    screen.Line(LabLine(global));
}

// The lambda turns each phone's result into an exit status by the same rules as a single run, and
// RunOnSeveralPhones gives back one status for them all.
int RunOnSeveral(const SetUpCommand& chosen, Context& context, const PhoneSelection& phones) {
    const Command& command = *chosen.command;
    int status = RunOnSeveralPhones(context, command.summary, chosen.run, phones,
                                    [&](int result) { return ExitStatusFor(command, result, context.session); });
    context.session.End();
    context.screen.WriteDocument();
    return status;
}

int RunCommand(const SetUpCommand& chosen, const GlobalOptions& global, const PhoneSelection& phones, Screen& screen,
               BenchLog& log) {
    const Command& command = *chosen.command;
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
    // PrepareBenchRequest is skipped once error is set, so the --all message is kept.
    if (!error.empty() || !PrepareBenchRequest(global, request, error)) {
        screen.Error(error);
        return kExitUsage;
    }
    if (command.Has(kNoModule)) return RunWithoutModule(chosen, global, session, screen);
    // Both checks run while the list is built, before the loop starts; the first problem found is
    // the one reported. They come before Start so that a run bound to fail deploys nothing.
    for (const std::string& problem : {SaveFolderProblem(global.saveFolder), chosen.run.Check()})
        if (!problem.empty()) return Refuse(session, screen, problem, kExitSetUp);
    if (command.Has(kNeedsPhones) || command.Has(kFollowsPhones)) ShowLab(global, screen);
    if (!session.Start(request, error)) return Refuse(session, screen, error, kExitSetUp);
    ModuleLog moduleLog = ModuleLogOf(global, session.Deployed());
    // Never used by name, but it must stay in scope while the command runs. Being declared after
    // session, it is destroyed before it.
    AppendedLinesFollower moduleLines(log, moduleLog.path, moduleLog.offset);
    if (command.Has(kNeedsPhones)) {
        WaitForPhones(command, session, screen, phones);
        if (Interrupts::Instance().Interrupted()) return kExitInterrupted;
    }
    Context context{session, screen, global, {}};
    if (command.Has(kOnConnection) && phones.Several()) return RunOnSeveral(chosen, context, phones);
    const std::string connectionGiven = phones.connections.empty() ? std::string() : phones.connections.front();
    if (command.Has(kOnConnection)) {
        // Resolves an empty choice to an actual phone; without a value there is none connected.
        auto connection = session.Connection(connectionGiven);
        if (!connection)
            return Refuse(session, screen,
                          "no phone is connected, so there is nothing to run " + std::string(command.name) + " on",
                          kExitOperationFailed);
        context.connection = Narrow(*connection);
        screen.Document()["connection"] = context.connection;
        std::string problem = PhoneProblem(context, context.connection);
        if (!problem.empty()) return Refuse(session, screen, problem, kExitOperationFailed);
    }
    if (!command.Has(kOwnHeadings))
        screen.Heading(command.Has(kOnConnection) ? std::string(command.summary) + " on " + context.connection
                                                  : std::string(command.summary));
    int result = chosen.run(context);
    // End comes before the document is written and before ExitStatusFor asks the session about
    // unwritten files.
    session.End();
    screen.WriteDocument();
    return ExitStatusFor(command, result, session);
}

}  // namespace

int RunConsole(const std::vector<std::string>& args, Streams streams) {
    CLI::App app("rvx-console: a host of its own for the phone service module, on the phone lab", "rvx-console");
    // Lets global options follow the command, as in "rvx-console help --json" style orderings for
    // ordinary commands. Subcommands inherit the setting when they are created, so it must be set
    // before any is added.
    app.fallthrough();
    // Zero is allowed because ChosenCommand then falls back to the default command.
    app.require_subcommand(0, 1);
    GlobalOptions global;
    AboutRequests about;
    PhoneSelection phones;
    AddGlobalOptions(app, global, about);
    AddAllPhonesOption(app, phones);
    std::map<CLI::App*, SetUpCommand> commands;
    for (const Command& command : OperationCommands()) {
        CLI::App& sub = SubcommandFor(app, command.name, command.summary);
        // All commands share the one PhoneSelection, which works because at most one of them is
        // parsed.
        commands.emplace(&sub, SetUpCommand{&command, SetUp(sub, command, phones)});
    }
    about.help = app.add_subcommand("help", "The help of one command (help settings write), or of all");
    // Its words are command names, not commands to run.
    about.help->prefix_command()->fallthrough(false);
    // Every command's help ends with what holds for all of them.
    std::string common = GlobalOptionsAndExitStatus(app);
    app.footer("Run rvx-console help COMMAND for one command.\n\n" + ExitStatusHelp());
    // Reaches two levels, the commands and those inside a group. A command path of three words
    // would need a further loop to get the common footer.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        sub->footer(sub->get_footer() + common);
        for (CLI::App* grouped : sub->get_subcommands([](CLI::App*) { return true; }))
            grouped->footer(grouped->get_footer() + common);
    }

    // CLI11's parse of a vector takes the arguments last first, consuming them from the back:
    // "settings write" goes in as "write", "settings".
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // The two help requests derive from ParseError, so their handlers must stand before the
        // general one or asking for help would exit as a usage error.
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
    // These requests return before the log is opened, so asking for a page or a version touches
    // neither log nor lab.
    if (about.manPage) {
        streams.out << ManPage(app);
        return kExitSuccess;
    }
    if (about.version) {
        streams.out << VersionText(ModuleFileOf(global));
        return kExitSuccess;
    }
    if (about.help->parsed()) return ShowHelp(app, *about.help, streams);
    const SetUpCommand& chosen = ChosenCommand(commands);
    ChooseLab(global);

    BenchLog log;
    std::string logError;
    if (!log.Open(Wide(global.logFile), logError)) {
        streams.err << "rvx-console: " << logError << "\n";
        return kExitSetUp;
    }
    log.Write("command", "rvx-console " + Join(args, " "));
    Screen screen(log.Tee(streams), global.json);
    // The sink holds a reference to the local screen while the Interrupts instance outlives this
    // call, so it is cleared below before screen goes away.
    Interrupts::Instance().SetMessageSink([&screen](const std::string& text) { screen.Error(text); });
    int status = RunCommand(chosen, global, phones, screen, log);
    Interrupts::Instance().SetMessageSink(nullptr);
    log.Write("exit", std::to_string(status));
    return status;
}

}  // namespace rvx::console
