#include "lab/state/lab.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lab/state/clock_setting.h"
#include "lab/state/text_values.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::lab {
namespace {

using platform::Utf8ToWide;
using platform::WideToAnsi;
using platform::WideToUtf8;

// The restart outcome after which the flashing is still attempted.
constexpr int kRestartTimedOut = 202;

// The field a text read hands out: its key, and its text list (none: the model).
struct TextRead {
    std::string key;
    TextList Phone::*texts;
};

const std::map<Call, TextRead>& TextReads() {
    static const std::map<Call, TextRead> reads = {
        {PHONE_LAB_GET_MODEL_NAME, {kModelKey, nullptr}},
        {PHONE_LAB_GET_TYPE_DESIGNATOR, {"type_designator", &Phone::typeDesignator}},
        {PHONE_LAB_GET_CPC, {"cpc", &Phone::cpc}},
        {PHONE_LAB_GET_IMEI_NUMBER, {"imei", &Phone::imei}},
        {PHONE_LAB_GET_HWID, {"hwid", &Phone::hwid}},
        {PHONE_LAB_GET_SW_VERSION, {"sw_version", &Phone::swVersion}},
        {PHONE_LAB_GET_PSN_NUMBER, {"psn", &Phone::psn}},
    };
    return reads;
}

// What one read hands out: the field's raw bytes when set, else its next
// text in the ANSI code page (the text list moves on either way).
std::string TakeTextBytes(Phone& phone, const TextRead& read) {
    std::wstring text = read.texts ? (phone.*read.texts).Take() : phone.model;
    auto raw = phone.rawTexts.find(read.key);
    return raw == phone.rawTexts.end() ? WideToAnsi(text) : raw->second;
}

std::map<int, OutcomeList> Phone::*TestsOf(Call call) {
    if (call == PHONE_LAB_GET_SELF_TEST_RESULT) return &Phone::selfTests;
    if (call == PHONE_LAB_GET_HARDWARE_TEST) return &Phone::hardwareTests;
    return nullptr;
}

// Zero-terminated, cut to the buffer.
void CopyText(const std::string& text, char* buffer, int size) {
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// As strncpy does: the whole buffer, with no terminating zero when the text
// fills it (a library that copies a fixed-size field).
void CopyUnterminated(const std::string& text, char* buffer, int size) {
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size));
    // No terminating zero when the text fills the buffer: that is the fault.
    std::memcpy(buffer, text.data(), length);  // NOLINT(bugprone-not-null-terminated-result)
    std::memset(buffer + length, 0, static_cast<std::size_t>(size) - length);
}

void CopyTextAs(const Phone* phone, Call call, const std::string& text, char* buffer, int size) {
    if (phone && phone->unterminated == CallName(call)) {
        CopyUnterminated(text, buffer, size);
    } else {
        CopyText(text, buffer, size);
    }
}

bool ValidBuffer(const char* buffer, int size) { return buffer != nullptr && size >= 1; }

std::wstring FaultText(Call call) { return L"injected fault in " + Utf8ToWide(std::string(CallName(call))); }

// The serial port of a phone exists while it is plugged in, mapped and in
// normal mode.
bool HasPort(const Phone& phone) { return phone.present && phone.mapped && phone.InNormalMode(); }

void CarryOutcomes(std::map<int, OutcomeList>& now, const std::map<int, OutcomeList>& before) {
    for (auto& [index, outcomes] : now) {
        auto earlier = before.find(index);
        if (earlier != before.end()) outcomes.ContinueFrom(earlier->second);
    }
}

}  // namespace

// Never destroyed: the lab's threads may still run at process exit.
Lab& Lab::Instance() {
    static platform::NoDestructor<Lab> lab;
    return *lab;
}

Lab::Lab() : clockSetting_(ReadClockSetting()), flashing_(lock_, calls_, *this) {
    platform::SetClockFactor(clockSetting_);
}

LabLock::Guard Lab::ForCall() {
    LabLock::Guard lock(lock_);
    Refresh();
    return lock;
}

// ---- lab file ---------------------------------------------------------------

void Lab::Refresh() {
    std::optional<std::string> text = labFile_.Changed();
    if (!text) return;
    LabFileContent content;
    std::string problem;
    if (!ParseLabFile(*text, content, problem)) {
        labFile_.ReportMalformed(*text, problem);
        return;
    }
    Apply(std::move(content));
}

// The file defines the phones: an unchanged phone keeps its link, its place
// in its outcome lists and its open connection.
void Lab::Apply(LabFileContent content) {
    for (auto& [number, phone] : content.phones) {
        auto before = phones_.find(number);
        if (before == phones_.end()) {
            if (phone.present) Arrive(phone);
            continue;
        }
        const Phone& earlier = before->second;
        if (phone.present && earlier.present && phone.port == earlier.port) {
            phone.attachment = earlier.attachment;
            phone.connection = earlier.connection;
            phone.flash = earlier.flash;
        } else if (phone.present) {
            Arrive(phone);
        }
        phone.lastFlash = earlier.lastFlash;
        phone.restart.ContinueFrom(earlier.restart);
        for (const auto& [call, read] : TextReads()) {
            if (read.texts) (phone.*read.texts).ContinueFrom(earlier.*read.texts);
        }
        CarryOutcomes(phone.selfTests, earlier.selfTests);
        CarryOutcomes(phone.hardwareTests, earlier.hardwareTests);
    }
    phones_ = std::move(content.phones);
    lock_.Changed();  // cycles of phones that left end
    calls_.ReplaceFileFaults(content.faults);
}

void Lab::Arrive(Phone& phone) {
    phone.present = true;
    phone.attachment = ++arrivals_;
    phone.connection.clear();
}

// After a change of `present`: an arrival starts a new link, a departure
// ends the open one and any restart cycle.
void Lab::Settle(Phone& phone, bool wasPresent) {
    if (phone.present && !wasPresent) Arrive(phone);
    if (phone.present) return;
    phone.connection.clear();
    phone.flash = FlashCycle();
    lock_.Changed();
}

// A phone scripted to leave after this call goes once it has answered it.
void Lab::LeaveIfScripted(Phone& phone, Call call) {
    if (phone.leaveAfter.empty() || phone.leaveAfter != CallName(call)) return;
    phone.leaveAfter.clear();
    phone.present = false;
    Settle(phone, true);
}

// Back from a restart cycle: the restarting adapter's link carries over if
// it was still linked to the phone's last arrival.
void Lab::Reattach(int number, int adapter) {
    Phone& phone = phones_.at(number);
    const unsigned long before = phone.attachment;
    phone.attachment = ++arrivals_;
    Adapter* restarting = adapters_.Find(adapter);
    if (restarting && restarting->open && restarting->phone == number && restarting->attachment == before &&
        restarting->port == phone.port) {
        restarting->attachment = phone.attachment;
    } else {
        phone.connection.clear();
    }
}

// ---- shared steps -------------------------------------------------------------

void Lab::Adapter::NoteFault(Call call) { lastError = FaultText(call); }

Phone* Lab::FindPhone(int number) {
    auto found = phones_.find(number);
    return found == phones_.end() ? nullptr : &found->second;
}

bool Lab::PortHeldByAnother(int port, const Adapter& opening) const {
    return std::any_of(adapters_.begin(), adapters_.end(), [&](const auto& item) {
        const Adapter& other = item.second;
        return &other != &opening && other.open && other.port == port;
    });
}

int Lab::PhoneOnPort(int port) const {
    for (const auto& [number, phone] : phones_) {
        if (HasPort(phone) && phone.port == port) return number;
    }
    return kAnyPhone;
}

Phone* Lab::LinkedPhone(const Adapter& adapter) {
    Phone* phone = adapter.open ? FindPhone(adapter.phone) : nullptr;
    return phone && HasPort(*phone) && phone->attachment == adapter.attachment ? phone : nullptr;
}

int Lab::CheckLink(Adapter& adapter, Phone*& phone) {
    if (!adapter.open) {
        adapter.lastError = L"the port is not open";
        return PHONE_LAB_NOT_OPEN;
    }
    phone = LinkedPhone(adapter);
    if (phone && phone->dataLink) return PHONE_LAB_OK;
    adapter.lastError = phone ? L"the device does not answer as a phone" : L"the phone is not connected";
    return PHONE_LAB_NO_PHONE;
}

// A call the phone is scripted to hang in waits, the lab lock let go, until
// the phone leaves the adapter's link or hang_ms passes; false when the
// adapter went meanwhile.
bool Lab::HangIfScripted(LabLock::Guard& lock, int handle, Call call) {
    Adapter* adapter = adapters_.Find(handle);
    Phone* phone = adapter ? LinkedPhone(*adapter) : nullptr;
    if (!phone || phone->hang != CallName(call)) return adapter != nullptr;
    phone->hang.clear();
    const int boundMs = phone->hangMs;
    auto linkGone = [&] {
        Adapter* still = adapters_.Find(handle);
        return !still || !LinkedPhone(*still);
    };
    if (boundMs > 0) {
        lock.WaitFor(boundMs, linkGone);
    } else {
        lock.Wait(linkGone);
    }
    return adapters_.Find(handle) != nullptr;
}

// The link of a call over the adapter's port, after the hang the phone may
// be scripted for: the adapter and its phone as they are then (the adapter
// may have gone, the phone left, while the call hung).
int Lab::LinkForCall(LabLock::Guard& lock, int handle, Call call, Adapter*& adapter, Phone*& phone) {
    if (int result = CheckLink(*adapters_.Find(handle), phone)) return result;
    if (!HangIfScripted(lock, handle, call)) return PHONE_LAB_UNKNOWN_HANDLE;
    adapter = adapters_.Find(handle);
    return CheckLink(*adapter, phone);
}

void Lab::Unlink(Adapter& adapter) {
    if (Phone* phone = LinkedPhone(adapter)) phone->connection.clear();
    adapter.open = false;
}

std::vector<Lab::PortRecord> Lab::MappedPorts() const {
    std::vector<PortRecord> ports;
    for (const auto& [number, phone] : phones_) {
        if (HasPort(phone)) ports.emplace_back(phone.PortName(), phone.deviceName);
    }
    return ports;
}

// ---- companion side -------------------------------------------------------------

int Lab::CreateAdapter(int port, int* handle) {
    auto lock = ForCall();
    if (std::optional<int> fault = calls_.Enter(PHONE_LAB_CREATE_DATA_ADAPTER, PhoneOnPort(port))) return *fault;
    if (!handle) return PHONE_LAB_BAD_ARGUMENT;
    *handle = adapters_.Add();
    return PHONE_LAB_OK;
}

// The instance goes even when a fault makes the call report failure.
int Lab::ReleaseAdapter(int handle) {
    auto lock = ForCall();
    const InstanceCall call{PHONE_LAB_RELEASE_DATA_ADAPTER, OnFault::WorkThenAnswer};
    return WithInstance(calls_, adapters_, handle, call, [&](Adapter& adapter) -> int {
        Unlink(adapter);
        adapters_.Remove(handle);
        return PHONE_LAB_OK;
    });
}

int Lab::OpenPort(int handle, int port, const char* connectionId) {
    auto lock = ForCall();
    const int number = PhoneOnPort(port);
    const InstanceCall call{PHONE_LAB_OPEN_PORT, OnFault::Answer, number};
    return WithInstance(calls_, adapters_, handle, call, [&](Adapter& adapter) -> int {
        Unlink(adapter);
        Phone* phone = FindPhone(number);
        if (!phone) {
            adapter.lastError = L"no phone on COM" + std::to_wstring(port);
            return PHONE_LAB_NO_PHONE;
        }
        if (PortHeldByAnother(port, adapter)) {
            adapter.lastError = L"COM" + std::to_wstring(port) + L" is held open by another adapter";
            return PHONE_LAB_BUSY;
        }
        adapter = Adapter{true, number, phone->attachment, {}, port};
        phone->connection = Utf8ToWide(connectionId ? connectionId : "");
        return PHONE_LAB_OK;
    });
}

int Lab::ClosePort(int handle) {
    auto lock = ForCall();
    return WithInstance(calls_, adapters_, handle, {PHONE_LAB_CLOSE_PORT}, [&](Adapter& adapter) -> int {
        Phone* phone = adapter.open ? FindPhone(adapter.phone) : nullptr;
        if (phone && phone->closePortMs > 0) lock.Sleep(phone->closePortMs);  // other calls go on; the port stays held
        if (Adapter* still = adapters_.Find(handle)) Unlink(*still);          // else released meanwhile
        return PHONE_LAB_OK;
    });
}

int Lab::ReadText(int handle, Call call, char* buffer, int size) {
    auto lock = ForCall();
    auto read = TextReads().find(call);
    if (read == TextReads().end()) return PHONE_LAB_BAD_ARGUMENT;
    return WithInstance(calls_, adapters_, handle, {call}, [&](Adapter&) -> int {
        if (!ValidBuffer(buffer, size)) return PHONE_LAB_BAD_ARGUMENT;
        Adapter* adapter = nullptr;
        Phone* phone = nullptr;
        if (int result = LinkForCall(lock, handle, call, adapter, phone)) return result;
        CopyTextAs(phone, call, TakeTextBytes(*phone, read->second), buffer, size);
        if (call == PHONE_LAB_GET_TYPE_DESIGNATOR && !phone->nextTypeDesignator.empty())
            phone->typeDesignator = TextList::FromUtf8(WideToUtf8(std::exchange(phone->nextTypeDesignator, {})));
        LeaveIfScripted(*phone, call);
        return PHONE_LAB_OK;
    });
}

int Lab::RunTest(int handle, Call call, int index, int* outcome) {
    auto lock = ForCall();
    auto tests = TestsOf(call);
    if (!tests) return PHONE_LAB_BAD_ARGUMENT;
    return WithInstance(calls_, adapters_, handle, {call}, [&](Adapter&) -> int {
        if (!outcome) return PHONE_LAB_BAD_ARGUMENT;
        Adapter* adapter = nullptr;
        Phone* phone = nullptr;
        if (int result = LinkForCall(lock, handle, call, adapter, phone)) return result;
        auto& outcomes = phone->*tests;
        auto found = outcomes.find(index);
        int result = found == outcomes.end() ? PHONE_LAB_OK : found->second.Take();
        *outcome = result;
        const int number = adapter->phone;
        const unsigned long attachment = phone->attachment;
        lock.Sleep(call == PHONE_LAB_GET_HARDWARE_TEST ? phone->hardwareTestMs : 0);  // other calls go on meanwhile
        // The answer is given only now: a phone scripted to leave after it goes
        // now, if it is still the one the call reached.
        Phone* answered = FindPhone(number);
        if (answered && answered->attachment == attachment) LeaveIfScripted(*answered, call);
        return result;
    });
}

// A restart answers with the phone's next restart outcome after the phone's
// restart time. Restarted or timed out, the phone leaves and its cycle
// begins.
int Lab::Restart(int handle) {
    auto lock = ForCall();
    return WithInstance(calls_, adapters_, handle, {PHONE_LAB_RESTART_PHONE}, [&](Adapter&) -> int {
        Adapter* adapter = nullptr;
        Phone* phone = nullptr;
        if (int result = LinkForCall(lock, handle, PHONE_LAB_RESTART_PHONE, adapter, phone)) return result;
        int outcome = phone->restart.Take();
        adapter->lastError = outcome == PHONE_LAB_OK ? std::wstring() : phone->restartError;
        const int restartMs = phone->restartMs;
        if (outcome == PHONE_LAB_OK || outcome == kRestartTimedOut)
            flashing_.StartCycle(*phone, adapter->phone, handle);
        lock.Sleep(restartMs);
        return outcome;
    });
}

// A fault here must not overwrite the text it would have given.
int Lab::LastErrorText(int handle, char* buffer, int size) {
    auto lock = ForCall();
    const InstanceCall call{PHONE_LAB_GET_LAST_ERROR_TEXT, OnFault::AnswerUnnoted};
    return WithInstance(calls_, adapters_, handle, call, [&](Adapter&) -> int {
        if (!ValidBuffer(buffer, size)) return PHONE_LAB_BAD_ARGUMENT;
        // It answers without a link too; a hang waits only while there is one.
        if (!HangIfScripted(lock, handle, PHONE_LAB_GET_LAST_ERROR_TEXT)) return PHONE_LAB_UNKNOWN_HANDLE;
        const Adapter& adapter = *adapters_.Find(handle);
        const Phone* phone = adapter.open ? FindPhone(adapter.phone) : nullptr;
        CopyTextAs(phone, PHONE_LAB_GET_LAST_ERROR_TEXT, WideToAnsi(adapter.lastError), buffer, size);
        return PHONE_LAB_OK;
    });
}

int Lab::CreateDetect() {
    auto lock = ForCall();
    return calls_.Enter(PHONE_LAB_CREATE_PHONE_DETECT, kAnyPhone).value_or(PHONE_LAB_OK);
}

void Lab::ReleaseDetect() {
    auto lock = ForCall();
    calls_.Enter(PHONE_LAB_RELEASE_PHONE_DETECT, kAnyPhone);
}

int Lab::CountDevices(const char* const* names, int nameCount, int* count) {
    auto lock = ForCall();
    if (std::optional<int> fault = calls_.Enter(PHONE_LAB_GET_DEVICE_LIST, kAnyPhone)) return *fault;
    if (!names || !count || nameCount < 0) return PHONE_LAB_BAD_ARGUMENT;
    // A phone in flashing mode is another USB device.
    std::vector<std::string> wanted;
    for (int i = 0; i < nameCount; ++i) {
        if (names[i]) wanted.emplace_back(names[i]);
    }
    *count = static_cast<int>(std::count_if(phones_.begin(), phones_.end(), [&](const auto& entry) {
        const Phone& phone = entry.second;
        return phone.present && phone.InNormalMode() &&
               std::find(wanted.begin(), wanted.end(), WideToAnsi(phone.usbName)) != wanted.end();
    }));
    return PHONE_LAB_OK;
}

int Lab::VisitPorts(PhoneLabPortVisitor visit, void* context) {
    std::vector<PortRecord> ports;
    {
        auto lock = ForCall();
        if (std::optional<int> fault = calls_.Enter(PHONE_LAB_GET_MAPING_LIST, kAnyPhone)) return *fault;
        if (!visit) return PHONE_LAB_BAD_ARGUMENT;
        ports = MappedPorts();
    }
    for (const auto& [portName, deviceName] : ports) visit(context, portName.c_str(), deviceName.c_str());
    return PHONE_LAB_OK;
}

// ---- control side -------------------------------------------------------------

// Adapters, flashers and subscriptions stay (their owners still hold them)
// but lose their phones; every cycle ends before Reset returns.
int Lab::Reset() {
    LabLock::Guard lock(lock_);
    phones_.clear();
    lock_.Changed();
    flashing_.EndCycles(lock);
    platform::SetClockFactor(clockSetting_);
    calls_.Clear();
    labFile_ = LabFileWatch();
    labFile_.Use(std::wstring());
    return PHONE_LAB_OK;
}

int Lab::AddPhone(int number, const char* model) {
    auto lock = ForCall();
    if (number < 1 || !model) return PHONE_LAB_BAD_ARGUMENT;
    phones_[number] = MakePhone(number, model);
    return PHONE_LAB_OK;
}

int Lab::RemovePhone(int number) {
    auto lock = ForCall();
    if (!phones_.erase(number)) return PHONE_LAB_UNKNOWN_PHONE;
    lock_.Changed();
    return PHONE_LAB_OK;
}

int Lab::SetPresent(int number, bool present) {
    auto lock = ForCall();
    Phone* phone = FindPhone(number);
    if (!phone) return PHONE_LAB_UNKNOWN_PHONE;
    bool wasPresent = phone->present;
    phone->present = present;
    Settle(*phone, wasPresent);
    return PHONE_LAB_OK;
}

int Lab::SetField(int number, const char* key, const char* value) {
    auto lock = ForCall();
    Phone* phone = FindPhone(number);
    if (!phone) return PHONE_LAB_UNKNOWN_PHONE;
    if (!key || !value) return PHONE_LAB_BAD_ARGUMENT;
    bool wasPresent = phone->present;
    if (!lab::SetField(*phone, LowerAscii(key), value).empty()) return PHONE_LAB_BAD_ARGUMENT;
    Settle(*phone, wasPresent);
    return PHONE_LAB_OK;
}

int Lab::GetField(int number, const char* key, char* buffer, int size) {
    auto lock = ForCall();
    const Phone* phone = FindPhone(number);
    if (!phone) return PHONE_LAB_UNKNOWN_PHONE;
    std::string value;
    if (!key || !ValidBuffer(buffer, size)) return PHONE_LAB_BAD_ARGUMENT;
    if (!lab::GetField(*phone, LowerAscii(key), value).empty()) return PHONE_LAB_BAD_ARGUMENT;
    if (value.size() >= static_cast<std::size_t>(size)) return PHONE_LAB_BAD_ARGUMENT;
    CopyText(value, buffer, size);
    return PHONE_LAB_OK;
}

int Lab::InjectFault(const char* call, int phone, int result, int times) {
    auto lock = ForCall();
    std::optional<Call> named = call ? CallByName(call) : std::nullopt;
    if (!named || phone < kAnyPhone || (times < 1 && times != kAlways)) return PHONE_LAB_BAD_ARGUMENT;
    calls_.AddFault(Fault{*named, phone, result, times});
    return PHONE_LAB_OK;
}

int Lab::ClearFaults() {
    auto lock = ForCall();
    calls_.ClearFaults();
    return PHONE_LAB_OK;
}

int Lab::CallCount(const char* call, int phone) {
    auto lock = ForCall();
    std::optional<Call> named = call ? CallByName(call) : std::nullopt;
    return named ? calls_.Count(*named, phone) : -1;
}

int Lab::ResetCounters() {
    auto lock = ForCall();
    calls_.ClearCounts();
    return PHONE_LAB_OK;
}

int Lab::LiveAdapterCount() {
    auto lock = ForCall();
    return adapters_.Count();
}

int Lab::UseLabFile(const char* path) {
    auto lock = ForCall();
    labFile_.Use(path ? Utf8ToWide(path) : std::wstring());
    Refresh();
    return PHONE_LAB_OK;
}

int Lab::LabFilePath(char* buffer, int size) {
    auto lock = ForCall();
    std::string path = WideToUtf8(labFile_.Path());
    if (!ValidBuffer(buffer, size) || path.size() >= static_cast<std::size_t>(size)) return PHONE_LAB_BAD_ARGUMENT;
    CopyText(path, buffer, size);
    return PHONE_LAB_OK;
}

int Lab::LabFileReportCount() {
    auto lock = ForCall();
    return labFile_.ReportCount();
}

// The lab's own copy of the platform clock: its delays are lab time.
int Lab::SetClockFactor(double factor) {
    if (!(factor >= kSlowestClock && factor <= kFastestClock)) return PHONE_LAB_BAD_ARGUMENT;
    auto lock = ForCall();
    platform::SetClockFactor(factor);
    return PHONE_LAB_OK;
}

double Lab::ClockFactor() { return platform::ClockFactor(); }

}  // namespace rvx::lab
