// The demo: the module doing its whole job on the built-in lab, one step at
// a time, each with a heading and a line on what the module just did.
#include "host/console/commands/demo.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/console/commands/bench_runner.h"
#include "host/console/commands/catalogue_commands.h"
#include "host/console/commands/command_support.h"
#include "host/console/commands/ext_commands.h"
#include "host/console/commands/phone_commands.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"
#include "host/console/runtime/lab_control.h"

namespace rvx::console {
namespace {

// Serves twice in SettingsRoundTrip: as the name handed to the module, and appended directly to
// the deployed folder to form the path.
constexpr char kDemoSettingsFile[] = "demo-phone.settings";
constexpr char kDemoSettingsText[] = "ringtone = chime\nvolume = 5\nvibrate = on";
// How long the tour waits for the listener to see a phone leave, in module
// time, on top of real time for the work.
constexpr int kDepartureModuleMs = 10000;
// Not divided by the speed, since the host's own work takes real time however fast the module's
// clock runs.
constexpr int kDepartureSlackRealMs = 10000;
constexpr int kPollRealMs = 50;

// Has to match, letter for letter, the outcome ManualTestCommand takes from the result file and
// puts in the document.
constexpr char kFailedOutcome[] = "failed";

// One stop of the tour. `run` answers 0 for success; `test` has a default, so steps without a test
// of their own leave it out.
struct DemoStep {
    std::string heading;
    std::string done;  // what the module just did
    std::function<int(Context&)> run;
    // The test whose outcome the step records ("the manual test"), if any:
    // its calls may all succeed while the test itself fails.
    std::string test = {};
};

// A failed test is no failed step, but the tour does not end well with it.
std::string FailedTest(const DemoStep& step, const Json& record, int noAnswersBefore, int noAnswersNow) {
    // Gives an empty text when there is nothing to report. The type is checked before value(),
    // which works on a JSON object only.
    if (step.test.empty() || !record.is_object() || record.value("outcome", std::string()) != kFailedOutcome) return {};
    // A "no" counted during the step means the user's answer came before the failure: a count
    // going from 0 to 1 gives "the manual test failed as answered".
    return step.test + " failed" + (noAnswersNow > noAnswersBefore ? " as answered" : "");
}

// Failed steps and failed tests are told apart: a finished tour with 0 failed steps and one failed
// test ends with "every step ran, but the manual test failed." A tour cut short takes the second
// form even when its count is 0.
std::string TourEnd(bool finished, int failedSteps, const std::vector<std::string>& failedTests) {
    std::string tests = Join(failedTests, ", ");
    if (finished && failedSteps == 0)
        return tests.empty() ? "The tour is over: every step succeeded."
                             : "The tour is over: every step ran, but " + tests + ".";
    return "The tour ended with " + std::to_string(failedSteps) + " failed step(s)" +
           (tests.empty() ? "." : "; " + tests + ".");
}

// Both state texts are 13 characters wide, so the names line up under each other for ids of equal
// length. Only state 1 reads as connected.
std::string AlertLine(const SlotAlert& alert) {
    return "  alert: " + alert.id + (alert.state == 1 ? " connected   " : " disconnected") + "  " + alert.name;
}

void ShowAlerts(Context& context) {
    Screen& screen = context.screen;
    // Captures the screen by reference and not the context, so the observer needs the screen to
    // live on but not the Context it was set through.
    context.session.Alerts().SetObserver([&screen](const SlotAlert& alert) {
        screen.Event(
            {{"alert", {{"text", alert.text}, {"id", alert.id}, {"state", alert.state}, {"name", alert.name}}}});
        screen.Line(AlertLine(alert));
    });
}

int PhonesArrive(Context& context) {
    ShowAlerts(context);
    struct Quiet {
        Context& context;
        // Takes the observer away on every way out of the function, exceptions included, so that
        // later steps don't have alerts printed between their own lines.
        ~Quiet() { context.session.Alerts().SetObserver(nullptr); }
    } quiet{context};
    context.screen.Line("  The module's listener looks for phones 10 seconds after it starts, then every second.");
    context.session.ListenForPhones();
    // Read only after ListenForPhones has returned; before that the list could not yet hold the
    // phones of this step.
    std::vector<std::string> connected = context.session.Alerts().ConnectedIds();
    context.screen.Document()["connected"] = connected;
    // No phone at all fails the step, and DemoCommand then ends the tour before the second one.
    return connected.empty() ? kExitOperationFailed : 0;
}

// True once `id` is gone from the connected list; false when the time runs out or Ctrl-C is
// pressed.
bool WaitForDeparture(Context& context, const std::string& id) {
    // The module part shrinks with the speed, the slack does not: at speed 20 this is 10000 / 20 +
    // 10000 = 10500 ms, or 210 polls of 50 ms. The speed must not be 0.
    int bound = kDepartureModuleMs / context.session.Speed() + kDepartureSlackRealMs;
    for (int waited = 0; waited < bound; waited += kPollRealMs) {
        // Looks before it waits, so a phone that has already left costs no delay. The list is
        // fetched anew on each round.
        std::vector<std::string> connected = context.session.Alerts().ConnectedIds();
        if (std::find(connected.begin(), connected.end(), id) == connected.end()) return true;
        if (Interrupts::Instance().WaitFor(kPollRealMs)) return false;
    }
    return false;
}

int PhoneLeaves(Context& context, const std::string& id) {
    // The lab numbers its phones while the module knows connection ids; 0 means that no lab phone
    // is on this one.
    int phone = LabPhoneOnConnection(id);
    if (phone == 0) {
        context.screen.Error("no lab phone is on " + id);
        return kExitOperationFailed;
    }
    // Alerts are shown before the phone goes: at a high speed the listener
    // sees it leave at once.
    ShowAlerts(context);
    context.screen.Line("  Lab phone " + std::to_string(phone) + " on " + id + " is unplugged.");
    if (!SetLabPhoneField(phone, "present", "0")) {
        context.screen.Error("no lab phone is on " + id);
        return kExitOperationFailed;
    }
    bool left = WaitForDeparture(context, id);
    // Recorded whether or not the departure was seen, so the document also tells which phone was
    // unplugged when the step fails.
    context.screen.Document()["left"] = {{"id", id}, {"seen", left}};
    return left ? 0 : kExitOperationFailed;
}

// The newest offer on every phone the module serves, all at once; a phone
// that runs it already is left as it is.
int EveryServedPhoneUpdated(Context& context) {
    // Selects by `all` rather than by id, so this step needs no connection from the tour.
    PhoneSelection every;
    every.all = true;
    // UpdateCommand takes options, which a Runner does not pass; the lambda supplies the default
    // ones.
    Runner update = [](Context& on) { return UpdateCommand(on, UpdateOptions{}); };
    return RunOnSeveralPhones(context, "Firmware update", update, every,
                              [](int result) { return result == 0 ? kExitSuccess : kExitOperationFailed; });
}

// The context of a step on `connection`.
Context StepOn(const Context& context, const std::string& connection) {
    // Session and screen are the tour's own and only the connection differs, so what the command
    // records lands in the document DemoCommand collects after the step.
    return {context.session, context.screen, context.global, connection};
}

// Runs a command on `connection`.
int On(Context& context, const std::string& connection, CommandFn command) {
    Context step = StepOn(context, connection);
    return command(step);
}

// Runs a command on `connection` with options of its own.
template <typename Options>
int On(Context& context, const std::string& connection, int (*command)(Context&, const Options&),
       const Options& options = {}) {
    // The step's context is a local that ends with this call. The command has to be done with it
    // when it returns.
    Context step = StepOn(context, connection);
    return command(step, options);
}

// All three operations run even when an earlier one fails, so the document shows each result.
int SettingsRoundTrip(Context& context, const std::string& connection) {
    int written = On(context, connection, SettingsWriteCommand);
    SettingsFileOptions file;
    // Write and read get the same options, so the read goes to the file just written. The text
    // matters to the write only.
    file.paths = {Narrow(context.session.Deployed().Folder()) + kDemoSettingsFile};
    file.name = kDemoSettingsFile;
    file.text = kDemoSettingsText;
    int fileWritten = On(context, connection, SettingsFileWriteCommand, file);
    int fileRead = On(context, connection, SettingsFileReadCommand, file);
    // The first failure in running order wins: results 0, 5 and 7 give 5.
    return written != 0 ? written : fileWritten != 0 ? fileWritten : fileRead;
}

// The lambdas copy the ids, as the steps are run long after the parameters are gone. The departure
// has to stay last: with a single phone connected, `leaving` is the same phone the other steps
// work on.
std::vector<DemoStep> Tour(const std::string& phone, const std::string& leaving) {
    return {
        {"Phones arriving", "The listener gave each phone a slot, opened a data link to it and alerted the host.",
         PhonesArrive},
        {"The connection table", "GetConnections listed the eight slots and the port of each phone.",
         [](Context& c) { return ConnectionsCommand(c); }},
        {"The model catalogue", "GetAllModels listed the models the module serves, each with its picture.",
         [](Context& c) { return ModelsCommand(c); }},
        {"Phone information and firmware offers on " + phone,
         "GetPhoneInfo read the phone's identity through its data link and found its offers in the package folder.",
         [phone](Context& c) { return On(c, phone, InfoCommand); }},
        {"Firmware update on " + phone,
         "UpdatePhone restarted the phone into flashing mode, flashed the package's files and saw it come back.",
         [phone](Context& c) { return On(c, phone, UpdateCommand); }},
        {"Every served phone updated at once",
         "Each phone ran its update on a host thread of its own with its own progress sink; the listener stayed "
         "quiet while they restarted, and each row followed its phone by its IMEI.",
         EveryServedPhoneUpdated},
        {"Self test on " + phone, "PhoneSelfTest ran the phone's built-in tests and handed over SelfTestResult.xml.",
         [phone](Context& c) { return On(c, phone, SelfTestCommand); }},
        {"Backup on " + phone, "BackupUserData reported its progress and handed over a backup id.",
         [phone](Context& c) { return On(c, phone, BackupCommand); }},
        {"Manual hardware test on " + phone,
         "RunManualHardwareTest drove the phone's device, asked the user and handed over ManualTestResult.xml.",
         [phone](Context& c) { return On(c, phone, ManualTestCommand); }, "the manual test"},
        {"Settings written and read back on " + phone,
         "WriteSettings took the settings; WriteSettingsFile and ReadSettingsFile wrote a settings file and read it "
         "back.",
         [phone](Context& c) { return SettingsRoundTrip(c, phone); }},
        {"A phone leaving", "The listener saw the phone go, closed its data link and alerted the host.",
         [leaving](Context& c) { return PhoneLeaves(c, leaving); }},
    };
}

}  // namespace

int DemoCommand(Context& context) {
    Screen& screen = context.screen;
    screen.Line("A tour of the phone service module on the phone lab: " +
                std::string(context.session.Deployed().BuiltInLab() ? "three built-in lab phones" : "your lab file") +
                ", at " + std::to_string(context.session.Speed()) + " times real speed.");
    Json steps = Json::array();
    int failed = 0;
    std::vector<std::string> failedTests;
    // The first step finds the phones the later ones work on.
    std::vector<DemoStep> tour = Tour("", "");
    // Ctrl-C is looked at between steps; a step under way has to end by itself first.
    for (std::size_t i = 0; i < tour.size() && !Interrupts::Instance().Interrupted(); ++i) {
        // The ids are known only after step one, so the placeholder steps are swapped for ones
        // made with real ids. The first step is kept and the number of steps stays the same, so
        // the "of" count in the headings holds. This must happen before a reference to tour[i] is
        // taken, since inserting moves the elements.
        if (i == 1) {
            std::vector<std::string> connected = context.session.Alerts().ConnectedIds();
            // Leaves fewer recorded steps than the tour has, which makes `finished` false below.
            if (connected.empty()) break;
            std::vector<DemoStep> rest = Tour(connected.front(), connected.back());
            tour.resize(1);
            tour.insert(tour.end(), rest.begin() + 1, rest.end());
        }
        const DemoStep& step = tour[i];
        screen.Heading("Step " + std::to_string(i + 1) + " of " + std::to_string(tour.size()) + ": " + step.heading);
        int noAnswersBefore = screen.NoAnswers();
        int result = step.run(context);
        screen.Note(step.done);
        // Each step writes to the one shared document. It is moved into the step's record and
        // replaced by an empty object, so the next step neither inherits keys nor meets a
        // moved-from value.
        Json record = std::move(screen.Document());
        screen.Document() = Json::object();
        // The record is copied in, not moved, because FailedTest still reads it below.
        steps.push_back({{"step", step.heading}, {"status", result}, {"record", record}});
        if (result != 0) ++failed;
        std::string failedTest = FailedTest(step, record, noAnswersBefore, screen.NoAnswers());
        if (!failedTest.empty()) failedTests.push_back(failedTest);
    }
    // Written after the loop, as anything put in the document earlier would have gone into a
    // step's record.
    screen.Document()["command"] = "demo";
    screen.Document()["steps"] = steps;
    screen.Document()["failed_steps"] = failed;
    screen.Document()["failed_tests"] = failedTests;
    // The size catches a tour that stopped early; the second check catches a Ctrl-C during the
    // last step, when every step is recorded all the same.
    bool finished = steps.size() == tour.size() && !Interrupts::Instance().Interrupted();
    screen.Heading(TourEnd(finished, failed, failedTests));
    return finished && failed == 0 && failedTests.empty() ? 0 : kExitOperationFailed;
}

}  // namespace rvx::console
