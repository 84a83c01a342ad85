/*
 * Runs the operations of the module's extended interface on one connection: serial numbers, model
 * descriptions, the manual hardware test and settings files. A command hands host objects to the
 * module inside a RunOperation call, then puts what they hold into the screen's document and on
 * the screen. Its return value is the result of its main call; results of side calls are recorded
 * but do not decide it. The SetUp functions at the end bind command line options to a shared
 * object, which the command gets when it runs.
 */
#include "host/console/commands/ext_commands.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include <CLI/CLI.hpp>

#include "host/console/commands/command_support.h"
#include "host/console/output/texts.h"

namespace rvx::console {
namespace {

// The names under which the test's files are kept in the --save folder.
constexpr char kManualTestResultFile[] = "ManualTestResult.xml";
constexpr char kManualTestDefinitionsFile[] = "ManualTestDefinitions.xml";

// Callers keep the returned string in a local, because the pointer from c_str() has to stay valid
// for the whole interface call.
std::wstring ConnectionOf(const Context& context) { return Wide(ConnectionText(context)); }

// Makes text fit for a double-quoted attribute, which is why the single quote is left as it is.
// Each character is looked at once, so an inserted "&" is not escaped again: a<b&c becomes
// a&lt;b&amp;c.
std::string XmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// Definitions of one test of the given name, as the module's file lays them out.
std::string DefinitionsOf(const std::string& testName) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xml><test name=\"" + XmlEscaped(testName) +
           "\"/></xml>\n";
}

// Gives the first capture group, so the pattern needs one. The result is a copy, which lets
// callers pass a temporary text. No match and an empty group both give an empty string.
std::string FirstMatch(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

std::string PhoneModel(Context& context) {
    PhoneRead read;
    // The offers are left out, as only the model name is wanted.
    ReadPhone(context, false, read);
    return Narrow(read.info.PhoneModel());
}

// Commands that use only paths.front() ask for kOne, so that a second path is refused instead of
// being ignored.
enum class Paths { kOne, kOneOrMore };

// --path and --name, the options every settings file command takes.
std::shared_ptr<SettingsFileOptions> SettingsFileOptionsOn(CLI::App& sub, Paths paths) {
    // Shared, because the parser writes into these fields after this function has returned and the
    // command reads them later still.
    auto options = std::make_shared<SettingsFileOptions>();
    // Being required is what makes paths.front() valid in the write and read commands; a caller
    // that fills the options itself, as the demo does, has to give a path too.
    auto* path = sub.add_option("--path", options->paths, "the local settings file")->required();
    path->transform(AbsolutePath);
    // An option bound to a vector takes several values unless it is limited here.
    if (paths == Paths::kOne) path->expected(1);
    sub.add_option("--name", options->name, "the settings file's name");
    return options;
}

// The module's model descriptions hold designators its catalogue does not
// name; these are asked for besides the catalogue's.
constexpr const wchar_t* kDescribedBeyondCatalogue[] = {L"QH-105", L"QH-106"};

// GetModelInfo's answer for `designator`, shown nowhere.
int ModelInfoAnswer(Context& context, const std::wstring& designator) {
    // Only the result code counts, and 0 means the module describes the model. The call goes
    // around RunOperation, so probing leaves no progress and no result in the document.
    hostobj::HostModelInfo model(L"");
    hostobj::HostString ignored;
    std::wstring connection = ConnectionOf(context);
    return context.session.Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), designator.c_str(), &model,
                                              &ignored);
}

// The designators the module describes: the catalogue's and the known
// others, each asked for.
std::vector<std::string> DescribedDesignators(Context& context) {
    // The catalogue's designators come first and the known others after them, and the answer keeps
    // that order. If the catalogue call fills in nothing, the known others are still tried.
    std::vector<std::wstring> candidates;
    hostobj::HostModelList models;
    hostobj::HostString ignored;
    context.session.Main().GetAllModels(kCallerId, &models, &ignored);
    for (std::size_t i = 0; i < models.Size(); ++i)
        candidates.push_back(Wide(LastBracketed(Narrow(models.At(i)->ModelName()))));
    candidates.insert(candidates.end(), std::begin(kDescribedBeyondCatalogue), std::end(kDescribedBeyondCatalogue));
    std::vector<std::string> described;
    for (const std::wstring& designator : candidates) {
        std::string shown = Narrow(designator);
        // Several catalogue models may share a designator; one already found is not listed twice.
        bool listed = std::find(described.begin(), described.end(), shown) != described.end();
        // The cheap checks stand first, so the module is not called for an empty designator or one
        // already listed.
        if (!designator.empty() && !listed && ModelInfoAnswer(context, designator) == 0) described.push_back(shown);
    }
    return described;
}

// Without --designator: the phone's own, when the module describes it.
std::optional<std::string> DefaultDesignator(Context& context) {
    // The designator is taken from the phone's model name, then tried on the module before it is
    // accepted.
    std::string own = LastBracketed(PhoneModel(context));
    if (!own.empty() && ModelInfoAnswer(context, Wide(own)) == 0) {
        context.screen.Note("took the type designator \"" + own + "\" from the phone's model name");
        return own;
    }
    // Costs one module call per candidate, so it is done only when the phone's own designator did
    // not serve.
    std::vector<std::string> described = DescribedDesignators(context);
    // For an own designator "QH-200" with "QH-105" and "QH-106" described, the text ends: type
    // designator "QH-200"; give one it describes with --designator: QH-105, QH-106. With none
    // described, it names the connection instead.
    std::string message = "the module describes no model of the phone's type designator" +
                          (own.empty() ? std::string() : " \"" + own + "\"") +
                          (described.empty() ? "; it describes none on " + ConnectionText(context)
                                             : "; give one it describes with --designator: " + Join(described, ", "));
    context.screen.Document()["error"] = message;
    context.screen.Error(message);
    // Tells ModelInfoCommand to stop; the error has already been shown and recorded here.
    return std::nullopt;
}

// Writes all that was queued before with a single call, so queueing has to come first.
int WriteQueued(Context& context) {
    std::wstring connection = ConnectionOf(context);
    return RunOperation(context, "WriteQueuedSettingsFilesToPhone", "result", [&](IString* error) {
        return context.session.Ext().WriteQueuedSettingsFilesToPhone(nullptr, kCallerId, connection.c_str(), error);
    });
}

}  // namespace

// Asks for the serial number in two ways and shows both, whatever the first call answered. Only
// GetPsn decides the command's result.
int PsnCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostString psn, queried;
    int code = RunOperation(context, "GetPsn", "result",
                            [&](IString*) { return context.session.Ext().GetPsn(nullptr, connection.c_str(), &psn); });
    context.screen.Document()["psn"] = Narrow(psn.Text());
    context.screen.ShowFields({{"product serial number", Narrow(psn.Text())}});
    // Recorded under a key of its own, so it does not overwrite the "result" of GetPsn.
    RunOperation(context, "QueryPsn", "query_result",
                 [&](IString*) { return context.session.Ext().QueryPsn(nullptr, connection.c_str(), &queried); });
    context.screen.Document()["queried_psn"] = Narrow(queried.Text());
    context.screen.ShowFields({{"queried serial number", Narrow(queried.Text())}});
    return code;
}

int ModelInfoCommand(Context& context, const ModelInfoOptions& options) {
    std::wstring connection = ConnectionOf(context);
    std::string designator = options.designator;
    if (designator.empty()) {
        std::optional<std::string> own = DefaultDesignator(context);
        // Ends before the recorded GetModelInfo call, so the document then holds an error and no
        // "result".
        if (!own) return kResultAmbiguousArgument;
        designator = *own;
    }
    // A named local, not a temporary, as the lambda passes its c_str() to the module.
    std::wstring wideDesignator = Wide(designator);
    hostobj::HostModelInfo model(L"");
    int code = RunOperation(context, "GetModelInfo", "result", [&](IString* error) {
        return context.session.Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), wideDesignator.c_str(), &model,
                                                  error);
    });
    // The model is shown after a failed call as well, with whatever the object then holds; the
    // result code tells the two cases apart.
    std::vector<std::string> devices = Texts(model.ConnectionDevices().Items());
    context.screen.Document()["designator"] = designator;
    context.screen.Document()["model"] = {{"display_name", Narrow(model.DisplayName())},
                                          {"connection_devices", devices},
                                          {"functions", FlagsJson(model.Functions())},
                                          {"picture_bytes", model.Image().size()}};
    context.screen.ShowFields({{"designator", designator},
                               {"display name", Narrow(model.DisplayName())},
                               {"connection devices", Join(devices, ", ")},
                               {"functions 1-6", FlagsText(model.Functions())},
                               {"picture", Bytes(model.Image().size())}});
    return code;
}

int ManualTestCommand(Context& context, const ManualTestOptions& options) {
    std::wstring connection = ConnectionOf(context);
    // Filled by GetManualTestDefinitions and then handed to RunManualHardwareTest, unless --test
    // replaces its content in between.
    hostobj::HostBinary definitions;
    // A failure here does not stop the command, since --test can still supply definitions; it is
    // recorded as "definitions_result".
    RunOperation(context, "GetManualTestDefinitions", "definitions_result", [&](IString*) {
        return context.session.Ext().GetManualTestDefinitions(nullptr, nullptr, connection.c_str(), nullptr,
                                                              &definitions, nullptr);
    });
    // Saved before --test may replace the content, so the kept file holds the module's definitions
    // and not the ones made here.
    if (!definitions.Bytes().empty()) SaveResultFile(context, kManualTestDefinitionsFile, definitions.Bytes());
    if (!options.testName.empty()) {
        std::string own = DefinitionsOf(options.testName);
        definitions.Assign(own.data(), static_cast<unsigned int>(own.size()));
        context.screen.Note("runs the test \"" + options.testName + "\" from definitions of its own");
    }
    // Takes either kind of quote but expects `name` as the first attribute: <test name="Vibra
    // test"/> gives "Vibra test". With several tests in the file, only the first one's name is
    // shown.
    static const std::regex testName(R"(<test\s+name\s*=\s*["']([^"']*)["'])");
    std::string name = FirstMatch(definitions.BytesAsString(), testName);
    context.screen.Document()["test"] = name;
    context.screen.ShowFields(
        {{"definitions", Bytes(definitions.Bytes().size())}, {"test", name.empty() ? "(none found)" : name}});
    hostobj::HostBinary resultFile;
    int code = RunOperation(context, "RunManualHardwareTest", "result", [&](IString* error) {
        return context.session.Ext().RunManualHardwareTest(nullptr, kCallerId, connection.c_str(), &definitions,
                                                           &resultFile, error);
    });
    // The white space around the outcome stays outside the group, so "<result> failed </result>"
    // gives "failed", the exact text the demo compares with.
    static const std::regex outcome(R"(<result>\s*([^<]*?)\s*</result>)");
    std::string result = FirstMatch(resultFile.BytesAsString(), outcome);
    context.screen.Document()["outcome"] = result;
    context.screen.Document()["result_file"] = resultFile.BytesAsString();
    context.screen.ShowFields({{"outcome", result.empty() ? "(no result file)" : result}});
    if (!resultFile.Bytes().empty()) SaveResultFile(context, kManualTestResultFile, resultFile.Bytes());
    // The result of the call, not of the test: it can be 0 while the outcome is "failed". Whoever
    // needs the outcome reads it from the document.
    return code;
}

int SettingsFileWriteCommand(Context& context, const SettingsFileOptions& options) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostSettingsFile file(Wide(options.name), Wide(options.paths.front()));
    // The text travels in an object of its own beside the file, which carries just name and path.
    hostobj::HostString text(Wide(options.text));
    context.screen.Document()["path"] = options.paths.front();
    return RunOperation(context, "WriteSettingsFile", "result", [&](IString*) {
        return context.session.Ext().WriteSettingsFile(nullptr, connection.c_str(), &file, &text);
    });
}

int SettingsFileReadCommand(Context& context, const SettingsFileOptions& options) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostSettingsFile file(Wide(options.name), Wide(options.paths.front()));
    hostobj::HostString text;
    int code = RunOperation(context, "ReadSettingsFile", "result", [&](IString*) {
        return context.session.Ext().ReadSettingsFile(nullptr, connection.c_str(), &file, &text);
    });
    std::string content = Narrow(text.Text());
    context.screen.Document()["path"] = options.paths.front();
    // The document keeps the text as read, line ends included; only the lines on the screen are
    // trimmed.
    context.screen.Document()["text"] = content;
    context.screen.Line("  text read:");
    if (content.empty()) context.screen.Line("    (empty)");
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed only, so text with Windows line ends would keep a
        // carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        context.screen.Line("    " + line);
    }
    return code;
}

// Queues every path first and then writes them in one go. A single --name goes with all of them.
int SettingsFileQueueCommand(Context& context, const SettingsFileOptions& options) {
    Json queued = Json::array();
    for (const std::string& path : options.paths) {
        hostobj::HostSettingsFile file(Wide(options.name), Wide(path));
        context.session.Ext().QueueSettingsFile(nullptr, nullptr, &file);
        queued.push_back(path);
        context.screen.Note("queued " + path + " (QueueSettingsFile)");
    }
    context.screen.Document()["queued"] = queued;
    return WriteQueued(context);
}

// The same options object goes to the parser and to the returned runner, so the command sees the
// values parsed after this function is done.
Runner SetUpModelInfo(CLI::App& sub) {
    auto options = std::make_shared<ModelInfoOptions>();
    sub.add_option("--designator", options->designator,
                   "type designator; without it the phone's own, when the module describes that model");
    return Reading(options, ModelInfoCommand);
}

Runner SetUpManualTest(CLI::App& sub) {
    auto options = std::make_shared<ManualTestOptions>();
    sub.add_option("--test", options->testName,
                   "run this test (\"Vibra test\", \"Speaker test\", ...) instead of the module's definitions");
    return Reading(options, ManualTestCommand);
}

Runner SetUpSettingsFileWrite(CLI::App& sub) {
    auto options = SettingsFileOptionsOn(sub, Paths::kOne);
    sub.add_option("--text", options->text, "the text to write");
    return Reading(options, SettingsFileWriteCommand);
}

Runner SetUpSettingsFileRead(CLI::App& sub) {
    return Reading(SettingsFileOptionsOn(sub, Paths::kOne), SettingsFileReadCommand);
}

// The only settings file command that takes more than one --path.
Runner SetUpSettingsFileQueue(CLI::App& sub) {
    sub.footer(
        "The module writes queued files only on its two fixed connection ids, \"USB1 31\" and \"USB2 32\"; the\n"
        "lab's slots (USB 65 to USB 72) are never those, so there it answers 300 (phone not found).\n\n");
    return Reading(SettingsFileOptionsOn(sub, Paths::kOneOrMore), SettingsFileQueueCommand);
}

}  // namespace rvx::console
