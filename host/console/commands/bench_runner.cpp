// Several phones at once. Each phone gets manufacturer objects and a host
// callback of its own (its progress sink) and runs the command on a thread
// of its own; the rows follow each phone by its IMEI, so a phone that comes
// back on another slot after its update is never taken for another one.
#include "host/console/commands/bench_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "host/console/commands/command_support.h"
#include "host/console/output/result_codes.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"

namespace rvx::console {
namespace {

using Clock = std::chrono::steady_clock;

// Longest pause of the redraw loop between two looks at the phones; a change normally wakes it
// sooner.
constexpr int kRedrawRealMs = 100;
// How long a phone that is not back on its slot after its command is looked
// for, module time, counted once no phone of the run still runs (a running
// update pauses the listener, so nothing arrives before).
constexpr int kFollowModuleMs = 20000;
// Added in real time, not divided by the session's speed, so a fast run still leaves a phone time
// to come back: at speed 100 the bound is 20000 / 100 + 1000 = 1200 ms.
constexpr int kFollowSlackRealMs = 1000;
constexpr int kFollowPollRealMs = 50;
constexpr int kBarWidth = 20;
constexpr int kMillisPerSecond = 1000;

// What one GetPhoneInfo read told of a phone. The texts are filled only when `result` is 0; -1
// stands until a read was made.
struct Identity {
    int result = -1;
    std::string model;
    std::string imei;
    std::string version;
};

// One phone of the run: its own objects, its row, its outcome.
struct PhoneRun {
    explicit PhoneRun(std::string id)
        : slot(std::move(id)), screen(Streams{in, out, err, false, false, 0, nullptr, ""}, true) {}

    std::string slot;  // where it started
    Identity before;
    // The command's own screen: its document is the phone's record.
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // Declared after the three streams it is built on, so they exist before it and outlive it.
    Screen screen;
    std::unique_ptr<ConsoleHostCallback> host;
    // Made with a reference to *host and declared after it, so it is destroyed first.
    std::unique_ptr<Manufacturers> manufacturers;

    // The row, written by the progress deliveries of its operations.
    std::mutex lock;
    int percent = 0;
    std::string text;
    // Makes the first delivery count as a change even when it brings 0 percent and no text, which
    // is what the row starts with.
    bool reported = false;
    // True from the start, not from the thread's first step, so that RunAll cannot take a phone
    // whose thread has not begun yet for one that ended.
    bool running = true;

    // The outcome, written by its thread before it ends.
    int answer = 0;
    double seconds = 0;
    std::string endedOn;  // the slot it was found on at the end; empty when it left
    Identity after;
};

// What the phones' threads and the redraw loop share. `phones` is filled before the first thread
// starts and keeps its size after that, so it is walked without a lock; `lock` guards `dirty`.
// Where both locks are held, this one is taken before a phone's, so nobody may call Changed while
// holding a phone's lock.
struct Bench {
    std::vector<std::unique_ptr<PhoneRun>> phones;
    std::atomic<int> running{0};
    // Shared with the alert observer, which may still run as the bench ends.
    std::shared_ptr<std::atomic<int>> alerts = std::make_shared<std::atomic<int>>(0);
    std::mutex lock;
    std::condition_variable changed;
    bool dirty = true;
    Clock::time_point allEnded{};

    void Changed() {
        {
            std::lock_guard<std::mutex> guard(lock);
            dirty = true;
        }
        changed.notify_all();
    }
    // A slot another phone of the run still works on.
    bool HeldByRunning(const std::string& slot, const PhoneRun& self) {
        // Compares the slots the phones started on, taking one phone's lock at a time. The asking
        // phone is left out.
        for (const auto& phone : phones) {
            if (phone.get() == &self) continue;
            std::lock_guard<std::mutex> guard(phone->lock);
            if (phone->running && phone->slot == slot) return true;
        }
        return false;
    }
};

Identity ReadIdentity(Context& context, const std::string& slot) {
    // A context for this slot only, so the read goes there whatever slot the caller's context
    // names; it shares the caller's session and screen.
    Context on{context.session, context.screen, context.global, slot};
    PhoneRead read;
    ReadPhone(on, false, read);
    Identity identity;
    identity.result = read.result;
    if (read.result == 0) {
        identity.model = Narrow(read.info.PhoneModel());
        identity.imei = Narrow(read.info.Imei());
        identity.version = Narrow(read.info.Firmware().Name());
    }
    return identity;
}

// Right-aligns to four characters, the width of "100%": 7 gives "  7%". The min keeps the unsigned
// subtraction from wrapping on longer text.
std::string PercentText(int percent) {
    std::string text = std::to_string(percent) + "%";
    return std::string(4 - std::min<std::size_t>(4, text.size()), ' ') + text;
}

// Whole cells only: 37 gives 37 * 20 / 100 = 7 filled and 13 empty. `percent` must lie in 0 to
// 100, or one of the two counts turns negative; OnPhoneProgress clamps it before it is stored.
std::string Bar(int percent) {
    int filled = percent * kBarWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

// Measures with DisplayWidth instead of the byte count, as UTF-8 text may take more bytes than
// columns. Text that is too long is kept whole.
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t shown = DisplayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

void OnPhoneProgress(Context& base, Bench& bench, PhoneRun& phone, const std::string& operation,
                     const ProgressUpdate& update) {
    base.screen.Event({{"progress",
                        {{"connection", phone.slot},
                         {"operation", operation},
                         {"activity", update.activity},
                         {"text", update.text},
                         {"value1", update.value1},
                         {"value2", update.value2}}}});
    // The event above carries the raw value; just the row gets the clamped one, which Bar relies
    // on.
    int percent = std::clamp(update.value1, 0, 100);
    bool changed = false;
    std::string stage;
    {
        std::lock_guard<std::mutex> guard(phone.lock);
        // A delivery without text keeps the stage shown last, so a bare percentage does not blank
        // the row.
        stage = update.text.empty() ? phone.text : update.text;
        changed = !phone.reported || percent != phone.percent || stage != phone.text;
        phone.reported = true;
        phone.percent = percent;
        phone.text = stage;
    }
    // A repeat stops here: its event is out, but it neither wakes the redraw loop nor prints a
    // line. The phone's lock is already released, as Changed takes the bench's lock, and RunAll
    // takes the two in the opposite order.
    if (!changed) return;
    bench.Changed();
    // Without a terminal RedrawRows draws nothing, so each change gets a line of its own instead.
    if (!base.screen.OutputIsTerminal())
        base.screen.Line("  " + phone.slot + "  " + PercentText(percent) + "  " + stage);
}

// Reads the slot and takes it as the phone's end only when the IMEI matches the one read before
// the run; otherwise `after` and `endedOn` stay as they were. Two empty IMEIs would match, which
// is why Follow turns a phone without one away first.
bool FoundOn(Context& context, PhoneRun& phone, const std::string& slot) {
    Identity now = ReadIdentity(context, slot);
    if (now.result != 0 || now.imei != phone.before.imei) return false;
    phone.after = now;
    phone.endedOn = slot;
    return true;
}

// Where the phone is now: its own slot, else any other connected slot that
// no running phone of the run holds, read whenever an alert came.
void Follow(Context& context, Bench& bench, PhoneRun& phone) {
    if (phone.before.imei.empty() || Interrupts::Instance().Interrupted()) {
        if (!phone.before.imei.empty()) FoundOn(context, phone, phone.slot);
        return;
    }
    if (FoundOn(context, phone, phone.slot)) return;
    ConnectionAlerts& alerts = context.session.Alerts();
    // At speed 10 this is 20000 / 10 + 1000 = 3000 ms.
    const auto bound = std::chrono::milliseconds(kFollowModuleMs / context.session.Speed() + kFollowSlackRealMs);
    // Starting from 0 makes alerts that came before this point count as news, so the first pass
    // already looks through the connected slots if there were any.
    std::size_t seen = 0;
    std::optional<Clock::time_point> quietSince;
    while (!Interrupts::Instance().Interrupted()) {
        // Taken before the slots are read: an alert that arrives during the reading changes the
        // count again, and the next pass looks once more.
        std::size_t count = alerts.Count();
        if (count != seen) {
            seen = count;
            for (const std::string& id : alerts.ConnectedIds())
                if (!bench.HeldByRunning(id, phone) && FoundOn(context, phone, id)) return;
        }
        // Set once and not reset, so later alerts trigger another look but do not prolong the
        // wait. While another phone's command still runs, the clock has not started and the search
        // has no time limit.
        if (bench.running == 0 && !quietSince) quietSince = Clock::now();
        if (quietSince && Clock::now() - *quietSince > bound) return;
        // Returns to the loop regularly even without alerts, because the end of the last command
        // and a Ctrl-C have to be noticed too.
        alerts.WaitForMoreThan(count, kFollowPollRealMs);
    }
}

void RunPhone(Context& base, Bench& bench, PhoneRun& phone, const Runner& run) {
    // Ties this phone's own objects to the thread until the function ends, so Follow's reads still
    // come under them.
    Session::ThreadObjects bound({phone.manufacturers.get(), phone.host.get()});
    Context context{base.session, phone.screen, base.global, phone.slot};
    auto start = Clock::now();
    // An exception that left the thread's function would end the whole process, so it becomes this
    // phone's answer and the others go on.
    try {
        phone.answer = run(context);
    } catch (const std::exception& error) {
        phone.screen.Error(std::string("the command failed: ") + error.what());
        phone.answer = kExitOperationFailed;
    }
    // Taken before Follow, so the time shown is the command's alone, without the search for the
    // phone.
    phone.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    {
        std::lock_guard<std::mutex> guard(phone.lock);
        // Cleared before the search: from here on the other phones may look at this slot, and the
        // redraw loop may count this phone as ended. The loop can therefore finish while Follow
        // still runs; RunAll's join waits for it.
        phone.running = false;
    }
    --bench.running;
    bench.Changed();
    Follow(context, bench, phone);
    bench.Changed();
}

std::string RowLine(PhoneRun& phone, std::size_t modelWidth) {
    std::lock_guard<std::mutex> guard(phone.lock);
    // The last stage stays visible after the end; "done" stands in only when a phone ended without
    // having sent any text. One still running without text shows nothing.
    std::string state = phone.running ? phone.text : phone.text.empty() ? "done" : phone.text;
    return "  " + Padded(phone.slot, 6) + "  " + Padded(phone.before.model, modelWidth) + "  " + Bar(phone.percent) +
           " " + PercentText(phone.percent) + "  " + state;
}

// Does nothing in JSON mode or without a terminal. RunAll calls it with the bench's lock released,
// since RowLine takes each phone's lock for itself.
void RedrawRows(Context& context, Bench& bench) {
    if (context.screen.JsonMode() || !context.screen.OutputIsTerminal()) return;
    std::size_t modelWidth = 0;
    // The widest model name sets the column for every row, so the bars line up.
    for (const auto& phone : bench.phones) modelWidth = std::max(modelWidth, DisplayWidth(phone->before.model));
    std::vector<std::string> lines;
    for (const auto& phone : bench.phones) lines.push_back(RowLine(*phone, modelWidth));
    context.screen.Redraw(lines);
}

// The phone's result object: its command's main call as the single-phone
// commands record it, else what the command answered without one.
Json ResultOf(PhoneRun& phone) {
    Json& record = phone.screen.Document();
    // RunOperation records a call with the same four keys as the object built below, so
    // ShowSummary can read code and meaning either way.
    if (record.contains("result")) return record["result"];
    std::string text = record.contains("error")             ? record["error"].get<std::string>()
                       : record.contains("nothing_flashed") ? record["nothing_flashed"].get<std::string>()
                                                            : std::string();
    return {{"operation", ""}, {"code", phone.answer}, {"meaning", ResultMeaning(phone.answer)}, {"text", text}};
}

// Gives "USB 65" for a phone still in place, "USB 65 -> USB 67" for one that moved, and "USB 65,
// left" for one not found.
std::string EndedText(const PhoneRun& phone) {
    if (phone.endedOn.empty()) return phone.slot + ", left";
    return phone.endedOn == phone.slot ? phone.slot : phone.slot + " -> " + phone.endedOn;
}

std::string Seconds(double seconds) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << seconds << " s";
    return text.str();
}

// Cuts to whole milliseconds rather than rounding to the nearest: 1.2349 becomes 1234 / 1000 =
// 1.234.
double Rounded(double seconds) {
    return static_cast<double>(static_cast<long long>(seconds * kMillisPerSecond)) / kMillisPerSecond;
}

// Reads the phones without their locks, so it must come after RunAll has joined the threads.
void ShowSummary(Context& context, Bench& bench) {
    std::vector<Row> rows;
    Json phones = Json::array();
    for (const auto& phone : bench.phones) {
        Json result = ResultOf(*phone);
        std::string resultText =
            std::to_string(result["code"].get<int>()) + " (" + result["meaning"].get<std::string>() + ")";
        std::string text = result["text"];
        if (!text.empty()) resultText += ": " + text;
        // A phone that was not found shows "(left)" as its version in the table; the record below
        // keeps an empty version and says so in "left".
        rows.push_back({EndedText(*phone), phone->before.model, phone->before.imei, resultText, Seconds(phone->seconds),
                        phone->before.version, phone->endedOn.empty() ? "(left)" : phone->after.version});
        phones.push_back({{"slot", phone->slot},
                          {"model", phone->before.model},
                          {"imei", phone->before.imei},
                          {"result", result},
                          {"seconds", Rounded(phone->seconds)},
                          {"version_before", phone->before.version},
                          {"version_after", phone->after.version},
                          {"ended_on", phone->endedOn},
                          {"left", phone->endedOn.empty()},
                          {"record", phone->screen.Document()}});
    }
    context.screen.Document()["phones"] = phones;
    context.screen.Document()["alerts_during_run"] = bench.alerts->load();
    context.screen.Line("");
    context.screen.ShowTable({"slot", "model", "IMEI", "result", "time", "before", "after"}, rows);
}

// A command that succeeded still counts as failed when its phone was not found afterwards. A
// status other than success is passed on unchanged.
int PhoneStatus(const PhoneRun& phone, const std::function<int(int)>& statusOf) {
    int status = statusOf(phone.answer);
    return phone.endedOn.empty() && status == kExitSuccess ? kExitOperationFailed : status;
}

// The slots to work on, each once; with --all every connected one.
std::vector<std::string> SelectedSlots(Context& context, const PhoneSelection& selection) {
    std::vector<std::string> slots;
    if (selection.all) return context.session.Alerts().ConnectedIds();
    for (const std::string& given : selection.connections) {
        // Duplicates are judged by the converted id, so two spellings that give the same slot run
        // it once, in the order first given. The result is dereferenced, so each id must be one
        // that Connection accepts.
        std::string slot = Narrow(*context.session.Connection(given));
        if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
    }
    return slots;
}

bool AddPhones(Context& context, Bench& bench, const PhoneSelection& selection) {
    Json skipped = Json::array();
    for (const std::string& slot : SelectedSlots(context, selection)) {
        Identity identity = ReadIdentity(context, slot);
        // Only --all skips a phone that cannot be read. A slot named by the user stays in the run
        // with an empty identity, and its command gives the answer.
        if (selection.all && identity.result != 0) {
            std::string reason = "not served: GetPhoneInfo " + ResultWithMeaning(identity.result);
            skipped.push_back({{"slot", slot}, {"reason", reason}});
            context.screen.Note("skipped " + slot + ", " + reason);
            continue;
        }
        bench.phones.push_back(std::make_unique<PhoneRun>(slot));
        bench.phones.back()->before = identity;
    }
    context.screen.Document()["skipped"] = skipped;
    return !bench.phones.empty();
}

bool MakePhoneObjects(Context& context, Bench& bench, std::string& error) {
    for (const auto& phone : bench.phones) {
        // The callback keeps this pointer; it stays valid because the vector owns the phones
        // through unique_ptr and growing it does not move them. The captured context and bench
        // must outlive the callback.
        PhoneRun* run = phone.get();
        run->host = std::make_unique<ConsoleHostCallback>(
            context.screen, [&context, &bench, run](const std::string& operation, const ProgressUpdate& update) {
                OnPhoneProgress(context, bench, *run, operation, update);
            });
        run->manufacturers = context.session.MakeManufacturers(*run->host, error);
        if (!run->manufacturers) return false;
    }
    return true;
}

void ShowAlerts(Context& context, Bench& bench) {
    Screen& screen = context.screen;
    // Holds the counter by shared ownership and the screen by reference, but not the bench, so a
    // late alert does not touch a bench that is gone.
    context.session.Alerts().SetObserver([&screen, alerts = bench.alerts](const SlotAlert& alert) {
        ++*alerts;
        screen.Event(
            {{"alert", {{"text", alert.text}, {"id", alert.id}, {"state", alert.state}, {"name", alert.name}}}});
        // Both words are padded to the same length, so the port names start in one column.
        screen.Line("  alert: " + alert.id + (alert.state == 1 ? " connected     " : " disconnected  ") + alert.name);
    });
}

void RunAll(Context& context, Bench& bench, const Runner& run) {
    // Set before the first thread starts, because each thread counts it down; a later store would
    // overwrite what a quick one had subtracted.
    bench.running = static_cast<int>(bench.phones.size());
    std::vector<std::thread> threads;
    for (const auto& phone : bench.phones)
        threads.emplace_back([&context, &bench, &run, phone = phone.get()] { RunPhone(context, bench, *phone, run); });
    std::unique_lock<std::mutex> guard(bench.lock);
    for (;;) {
        // Looked up before the redraw, so changes made up to the end of the last command are drawn
        // before the loop is left.
        bool ended = std::all_of(bench.phones.begin(), bench.phones.end(), [](const auto& phone) {
            std::lock_guard<std::mutex> phoneGuard(phone->lock);
            return !phone->running;
        });
        if (bench.dirty) {
            bench.dirty = false;
            // Drawing goes on without the lock, so progress deliveries do not wait for the
            // terminal. A change made meanwhile sets `dirty` again.
            guard.unlock();
            RedrawRows(context, bench);
            guard.lock();
        }
        if (ended) break;
        // A notification sent while the lock was released for drawing finds nobody waiting; the
        // time limit bounds the delay such a change sees.
        bench.changed.wait_for(guard, std::chrono::milliseconds(kRedrawRealMs));
    }
    guard.unlock();
    for (std::thread& thread : threads) thread.join();
    RedrawRows(context, bench);
}

}  // namespace

CLI::Option* AddPhoneSelection(CLI::App& sub, PhoneSelection& selection) {
    return sub.add_option("connection", selection.connections,
                          "connection ids, \"USB 65\" to \"USB 72\" or 65 to 72, one or several at once; the first "
                          "connected phone when left out");
}

void AddAllPhonesOption(CLI::App& app, PhoneSelection& selection) {
    app.add_flag("--all", selection.all, "a phone command on every connected phone the module serves, all at once");
}

int RunOnSeveralPhones(Context& context, const std::string& summary, const Runner& run, const PhoneSelection& selection,
                       const std::function<int(int result)>& statusOf) {
    if (selection.all && !selection.connections.empty()) {
        context.screen.Error("--all takes no connection ids");
        return kExitUsage;
    }
    Bench bench;
    context.screen.Heading(summary + (selection.all ? " on every connected phone" : " on several phones"));
    if (!AddPhones(context, bench, selection)) {
        std::string none = "no phone the module serves is connected, so there is nothing to run on";
        context.screen.Error(none);
        context.screen.Document()["error"] = none;
        return kExitOperationFailed;
    }
    std::string error;
    // Every phone's objects are made before any command starts, so a failure here ends the run
    // with no phone touched by the command.
    if (!MakePhoneObjects(context, bench, error)) {
        context.screen.Error(error);
        context.screen.Document()["error"] = error;
        return kExitSetUp;
    }
    std::vector<std::string> slots;
    for (const auto& phone : bench.phones) slots.push_back(phone->slot);
    context.screen.Document()["connections"] = slots;
    context.screen.Line("  " + std::to_string(slots.size()) + " phone(s) at once: " + Join(slots, ", "));
    ShowAlerts(context, bench);
    RunAll(context, bench, run);
    // Taken down before the summary, so that new alerts do not print into the table.
    context.session.Alerts().SetObserver(nullptr);
    ShowSummary(context, bench);
    int status = kExitSuccess;
    // The highest status wins: with one phone at 0 and another at a higher status, the run ends
    // with the higher one. A Ctrl-C overrides them all below.
    for (const auto& phone : bench.phones) status = std::max(status, PhoneStatus(*phone, statusOf));
    return Interrupts::Instance().Interrupted() ? kExitInterrupted : status;
}

}  // namespace rvx::console
