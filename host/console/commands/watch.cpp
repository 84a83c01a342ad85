// The live slot view: the eight connection slots with the phone on each,
// redrawn in place on a terminal, one line per change otherwise, until Ctrl-C.
#include "host/console/commands/watch.h"

#include <map>
#include <string>
#include <vector>

#include "host/console/commands/command_support.h"
#include "host/console/output/result_codes.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"

namespace rvx::console {
namespace {

// Slots are numbered from 65, so the eight ids run from "USB 65" to "USB 72". Alerts are matched
// against these exact texts.
constexpr int kFirstSlot = 65;
constexpr int kSlotCount = 8;
// The longest single wait for alerts, and so about how long an idle watch may take to look for
// Ctrl-C again.
constexpr int kPollRealMs = 100;

// What is shown of one slot. A default one, with its id filled in, is an empty slot.
struct SlotView {
    std::string id;
    std::string port;
    std::string model;
    std::string imei;
    std::string version;
    std::string state = "empty";

    // Leaves the id out, since a slot is compared only with its own earlier state.
    bool operator!=(const SlotView& other) const {
        return port != other.port || model != other.model || imei != other.imei || version != other.version ||
               state != other.state;
    }
    // The order must stay that of kHeaders, as TableLines pairs cells and headers by position.
    Row Cells() const { return {id, port, model, imei, version, state}; }
    Json AsJson() const {
        return {{"id", id},      {"port", port}, {"model", model}, {"imei", imei}, {"software_version", version},
                {"state", state}};
    }
};

const Row kHeaders = {"slot", "port", "model", "IMEI", "software", "state"};

std::vector<SlotView> EmptySlots() {
    std::vector<SlotView> slots(kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) slots[i].id = "USB " + std::to_string(kFirstSlot + i);
    return slots;
}

// The phone on a slot that just connected, as GetPhoneInfo describes it.
void Describe(Context& context, SlotView& slot) {
    // The same session and screen, but with this slot as the connection, so the read goes to the
    // phone that was just plugged in.
    Context on{context.session, context.screen, context.global, slot.id};
    PhoneRead read;
    ReadPhone(on, false, read);
    // The phone's details stay blank here, and the code is shown in the state, as in "connected,
    // not served (5)".
    if (read.result != 0) {
        slot.state = "connected, not served (" + std::to_string(read.result) + ")";
        return;
    }
    slot.model = Narrow(read.info.PhoneModel());
    slot.imei = Narrow(read.info.Imei());
    slot.version = Narrow(read.info.Firmware().Name());
    slot.state = "connected";
}

// Makes each column as wide as its widest cell, measured in display width and not in bytes. With
// "USB 65" in the column, "slot" gets 6 - 4 + 1 = 3 spaces, and the next cell brings one more, so
// columns stand two apart.
std::vector<std::string> TableLines(const std::vector<SlotView>& slots) {
    std::vector<Row> rows;
    for (const SlotView& slot : slots) rows.push_back(slot.Cells());
    std::vector<std::size_t> widths(kHeaders.size());
    for (std::size_t c = 0; c < kHeaders.size(); ++c) {
        widths[c] = DisplayWidth(kHeaders[c]);
        for (const Row& row : rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    auto render = [&](const Row& row) {
        std::string line = " ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += " " + row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - DisplayWidth(row[c]) + 1, ' ');
        }
        // Cuts trailing blanks; for a line of blanks alone, npos + 1 wraps to 0 and the line
        // becomes empty.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    Row rule;
    for (std::size_t width : widths) rule.push_back(std::string(width, '-'));
    std::vector<std::string> lines = {render(kHeaders), render(rule)};
    for (const Row& row : rows) lines.push_back(render(row));
    return lines;
}

// Applies the alerts from `seen` on; true when a slot changed.
bool Apply(Context& context, const std::vector<SlotAlert>& alerts, std::size_t& seen, std::vector<SlotView>& slots,
           std::vector<SlotView>& changed) {
    // The caller keeps `seen` between calls, so an alert is applied once. This relies on the alert
    // list only growing.
    for (; seen < alerts.size(); ++seen) {
        const SlotAlert& alert = alerts[seen];
        for (SlotView& slot : slots) {
            if (slot.id != alert.id) continue;
            SlotView before = slot;
            // Starts from a blank slot, so nothing of the previous phone remains when another one
            // connects or the phone leaves.
            slot = SlotView();
            slot.id = before.id;
            slot.port = alert.name;
            if (alert.state == 1)
                Describe(context, slot);
            else
                slot.state = "left";
            // A repeated alert that changes nothing is not reported, while a slot that changes
            // twice in one batch is listed twice, in order.
            if (slot != before) changed.push_back(slot);
        }
    }
    return !changed.empty();
}

void Show(Context& context, const std::vector<SlotView>& slots, const std::vector<SlotView>& changed) {
    Screen& screen = context.screen;
    // Events are sent in both display modes; only the drawing below differs.
    for (const SlotView& slot : changed) screen.Event({{"slot", slot.AsJson()}});
    if (screen.DrawsInPlace()) {
        screen.Redraw(TableLines(slots));
        return;
    }
    for (const SlotView& slot : changed) screen.Line(Join(slot.Cells(), "  "));
}

}  // namespace

int WatchCommand(Context& context) {
    Screen& screen = context.screen;
    screen.Line("The eight connection slots as the module's listener sees them; Ctrl-C ends the watch.");
    if (!context.global.labFile.empty()) screen.Line("Edits of " + context.global.labFile + " show at once.");
    std::vector<SlotView> slots = EmptySlots();
    if (screen.DrawsInPlace()) screen.Redraw(TableLines(slots));
    context.session.ListenForPhones(false);
    std::size_t seen = 0;
    while (!Interrupts::Instance().Interrupted()) {
        std::vector<SlotView> changed;
        if (Apply(context, context.session.Alerts().Alerts(), seen, slots, changed)) Show(context, slots, changed);
        // Waits against the count already handled, so an alert that arrived since Apply ends the
        // wait at once instead of being missed.
        context.session.Alerts().WaitForMoreThan(seen, kPollRealMs);
    }
    // Ctrl-C is the normal end of a watch: the last state of all slots goes into the document and
    // the answer is 0.
    Json list = Json::array();
    for (const SlotView& slot : slots) list.push_back(slot.AsJson());
    screen.Document()["slots"] = list;
    return 0;
}

}  // namespace rvx::console
