#include "lab/state/flashing.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "lab/state/text_values.h"
#include "platform/platform.h"

namespace rvx::lab {
namespace {

using platform::Utf8ToWide;

constexpr int kStatusFinished = 1;
constexpr int kStatusFailed = 2;
// A flash file whose first line reads "version = <text>" names the version
// the phone runs after the flashing.
constexpr std::string_view kVersionKey = "version";
constexpr std::size_t kFirstLineLimit = 256;

constexpr const wchar_t* kOpenedMessage = L"device opened: ";
constexpr const wchar_t* kStartMessage = L"flashing started: ";
constexpr const wchar_t* kSlotMessage = L"file slot ";
constexpr const wchar_t* kMissingFileMessage = L"flash file not found: ";
constexpr const wchar_t* kFinishedMessage = L"flashing finished";
constexpr const wchar_t* kFailedMessage = L"flashing ended without success";
constexpr const wchar_t* kLeftMessage = L"the phone left flashing mode";

bool InFlashingMode(const Phone& phone) {
    return phone.present && (phone.flash.mode == FlashMode::Waiting || phone.flash.mode == FlashMode::Flashing);
}

std::string FirstLine(const std::wstring& path) {
    platform::File file = platform::File::Open(path, platform::FileMode::Read);
    if (!file.IsOpen()) return {};
    std::string text(kFirstLineLimit, '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text.substr(0, text.find_first_of("\r\n"));
}

// The version the first file naming one gives, in slot order.
std::wstring PackageVersion(const FlashRecord& record) {
    for (const FlashSlotRecord& slot : record.slots) {
        if (!slot.inUse) continue;
        std::string line = FirstLine(slot.path);
        std::string_view::size_type equals = line.find('=');
        if (equals == std::string::npos || LowerAscii(Trim(std::string_view(line).substr(0, equals))) != kVersionKey) {
            continue;
        }
        std::string_view version = Trim(std::string_view(line).substr(equals + 1));
        if (!version.empty()) return Utf8ToWide(version);
    }
    return {};
}

// The script as this run plays it: cut by a failure after some codes.
std::vector<int> RunScript(const Phone& phone) {
    std::vector<int> script = phone.flashScript;
    if (phone.flashFailAfter > 0 && static_cast<std::size_t>(phone.flashFailAfter) < script.size()) {
        script.resize(static_cast<std::size_t>(phone.flashFailAfter));
        script.push_back(kStatusFailed);
    }
    return script;
}

}  // namespace

// ---- the cycle ------------------------------------------------------------------

// One restart cycle, on its thread. It holds the lab lock from its start to
// its end and lets it go only inside its waits and while a status callback
// runs.
class FlashBench::CycleRun {
public:
    CycleRun(FlashBench& bench, int number, unsigned long cycle)
        : bench_(bench), guard_(bench.lock_), number_(number), cycle_(cycle) {}
    void Run();

private:
    // The phone while the cycle is still its own; null once it has left.
    Phone* Owner() { return bench_.CycleOwner(number_, cycle_); }
    // `ms` lab milliseconds; false when the phone left meanwhile.
    bool Wait(int ms);
    void PlayRun();
    void PlayScript(int flasher);
    void DeliverStatus(int handle, int code);
    void ComeBack(bool flashed);

    FlashBench& bench_;
    LabLock::Guard guard_;
    const int number_;
    const unsigned long cycle_;
};

void FlashBench::StartCycle(Phone& phone, int number, int adapter) {
    phone.flash = FlashCycle();
    phone.flash.mode = FlashMode::Restarting;
    phone.flash.id = ++cycles_;
    phone.flash.restartedBy = adapter;
    ++activeCycles_;
    try {
        std::thread(&FlashBench::RunCycle, this, number, phone.flash.id).detach();
    } catch (...) {
        --activeCycles_;
        phone.flash = FlashCycle();
        throw;
    }
}

// Detached, so that nothing has to join it; EndCycles waits for the count.
void FlashBench::RunCycle(int number, unsigned long cycle) { CycleRun(*this, number, cycle).Run(); }

Phone* FlashBench::CycleOwner(int number, unsigned long cycle) {
    Phone* phone = phones_.FindPhone(number);
    return phone && phone->flash.id == cycle ? phone : nullptr;
}

void FlashBench::CycleRun::Run() {
    try {
        bench_.cycleThreads_.insert(std::this_thread::get_id());
        Phone* phone = Owner();
        if (phone && Wait(phone->restartMs + phone->flashAppearMs)) {
            if (Owner()->flashAppears) {
                PlayRun();
            } else {
                ComeBack(false);
            }
        }
    } catch (...) {
        // Out of memory: the cycle ends where it is.
    }
    bench_.cycleThreads_.erase(std::this_thread::get_id());
    --bench_.activeCycles_;
    bench_.lock_.Changed();
}

bool FlashBench::CycleRun::Wait(int ms) {
    guard_.WaitFor(ms, [this] { return !Owner(); });
    return Owner() != nullptr;
}

// In flashing mode: the USB notice, then the run a FlashDevice starts.
void FlashBench::CycleRun::PlayRun() {
    Phone* phone = Owner();
    phone->flash.mode = FlashMode::Waiting;
    bench_.notices_.Post(EUsbConnected, phone->FlashDeviceName());
    guard_.Wait([this] {
        Phone* owner = Owner();
        return !owner || owner->flash.runFlasher != 0;
    });
    if (Owner()) PlayScript(Owner()->flash.runFlasher);
}

void FlashBench::CycleRun::PlayScript(int flasher) {
    Phone* phone = Owner();
    const int statusMs = phone->flashStatusMs;
    const std::vector<int> script = RunScript(*phone);
    const std::vector<int> afterClose = phone->flashAfterClose;
    bool finished = false;
    for (int code : script) {
        if (!Wait(statusMs)) {
            // Unplugged or removed while flashing: the run fails, unless
            // its device is closed already.
            bench_.notices_.Post(EError, kLeftMessage);
            Flasher* owner = bench_.flashers_.Find(flasher);
            if (owner && owner->open) DeliverStatus(flasher, kStatusFailed);
            return;
        }
        if (Owner()->flash.closed) break;
        DeliverStatus(flasher, code);
        if (code == kStatusFinished) finished = true;
    }
    phone = Owner();
    if (!phone) return;
    // A library that misbehaves: codes after the device was closed.
    if (phone->flash.closed) {
        for (int code : afterClose) {
            if (!Wait(statusMs)) return;
            DeliverStatus(flasher, code);
        }
    }
    phone = Owner();
    if (!phone) return;
    bench_.notices_.Post(finished ? EMessage : EError, finished ? kFinishedMessage : kFailedMessage);
    phone->flash.mode = FlashMode::Rebooting;
    if (Wait(phone->rebootMs)) ComeBack(finished);
}

void FlashBench::CycleRun::DeliverStatus(int handle, int code) {
    Flasher* flasher = bench_.flashers_.Find(handle);
    if (!flasher || !flasher->listener) return;
    EventListener* listener = flasher->listener;
    flasher->inCallback = true;
    flasher->callbackThread = std::this_thread::get_id();
    guard_.Unlocked([&] {
        try {
            listener->OnStatus(code);
        } catch (...) {
            // A listener's failure stays with it.
        }
    });
    if (Flasher* still = bench_.flashers_.Find(handle)) still->inCallback = false;
    bench_.lock_.Changed();
}

// Back in normal mode, on the same port unless port_after_flash says
// another. On the same port the adapter that restarted the phone is linked
// to it again: the module never reopens a link after an update. Every other
// link stays lost.
void FlashBench::CycleRun::ComeBack(bool flashed) {
    Phone* phone = Owner();
    if (flashed) {
        if (!phone->flashVersion.empty()) {
            phone->swVersion = TextList(phone->flashVersion);
        } else if (!phone->flash.packageVersion.empty()) {
            phone->swVersion = TextList(phone->flash.packageVersion);
        }
    }
    // A phone that comes back on another serial port: every link to it is lost.
    if (phone->portAfterFlash) phone->port = *std::exchange(phone->portAfterFlash, std::nullopt);
    const int restartedBy = phone->flash.restartedBy;
    phone->flash = FlashCycle();
    bench_.phones_.Reattach(number_, restartedBy);
    bench_.lock_.Changed();
}

bool FlashBench::CallbackSettled(int handle) {
    Flasher* flasher = flashers_.Find(handle);
    return !flasher || !flasher->inCallback || flasher->callbackThread == std::this_thread::get_id();
}

bool FlashBench::OnLabThread() {
    return cycleThreads_.count(std::this_thread::get_id()) > 0 || notices_.OnDeliveryThread();
}

// A cycle or a notice that calls Reset cannot wait for itself.
void FlashBench::EndCycles(LabLock::Guard& lock) {
    if (!OnLabThread()) lock.Wait([this] { return activeCycles_ == 0; });
    notices_.DropPending();
}

// ---- companion side ---------------------------------------------------------------

int FlashBench::CreateFlasher(int* handle) {
    auto lock = phones_.ForCall();
    if (std::optional<int> fault = calls_.Enter(PHONE_LAB_CREATE_VARN_USB_FLASH, kAnyPhone)) return *fault;
    if (!handle) return PHONE_LAB_BAD_ARGUMENT;
    *handle = flashers_.Add();
    return PHONE_LAB_OK;
}

// The instance goes even when a fault makes the call report failure.
int FlashBench::ReleaseFlasher(int handle) {
    auto lock = phones_.ForCall();
    const InstanceCall call{PHONE_LAB_RELEASE_VARN_USB_FLASH, OnFault::WorkThenAnswer};
    return WithInstance(calls_, flashers_, handle, call, [&](Flasher& flasher) -> int {
        CloseFlasherDevice(handle, flasher);
        flasher.listener = nullptr;
        lock.Wait([&] { return CallbackSettled(handle); });
        flashers_.Remove(handle);
        return PHONE_LAB_OK;
    });
}

int FlashBench::Listen(Call call, EventListener* listener) {
    {
        auto lock = phones_.ForCall();
        if (std::optional<int> fault = calls_.Enter(call, kAnyPhone)) return *fault;
        if (!listener) return PHONE_LAB_BAD_ARGUMENT;
    }
    notices_.Subscribe(call == PHONE_LAB_LISTEN_FOR_USB ? Notices::List::Usb : Notices::List::Messages, listener);
    return PHONE_LAB_OK;
}

// Unsubscribes outside the lab lock: it may wait for a notice whose listener
// is calling the lab.
int FlashBench::CancelListen(Call call, EventListener* listener) {
    {
        auto lock = phones_.ForCall();
        if (std::optional<int> fault = calls_.Enter(call, kAnyPhone)) return *fault;
        if (!listener) return PHONE_LAB_BAD_ARGUMENT;
    }
    notices_.Unsubscribe(call == PHONE_LAB_CANCEL_LISTEN_FOR_USB ? Notices::List::Usb : Notices::List::Messages,
                         listener);
    return PHONE_LAB_OK;
}

int FlashBench::VisitFlashPorts(PhoneLabPortVisitor visit, void* context) {
    std::vector<std::pair<std::wstring, std::wstring>> ports;
    {
        auto lock = phones_.ForCall();
        if (std::optional<int> fault = calls_.Enter(PHONE_LAB_GET_PORT_INFO, kAnyPhone)) return *fault;
        if (!visit) return PHONE_LAB_BAD_ARGUMENT;
        for (const auto& [number, phone] : phones_.Phones()) {
            if (InFlashingMode(phone) && phone.flashListed)
                ports.emplace_back(phone.flashPort, phone.FlashDeviceName());
        }
    }
    for (const auto& [openText, deviceName] : ports) visit(context, openText.c_str(), deviceName.c_str());
    return PHONE_LAB_OK;
}

// The last phone by number in flashing mode with that flash port.
int FlashBench::PhoneWithFlashPort(const wchar_t* text) const {
    int number = kAnyPhone;
    for (const auto& [candidate, phone] : phones_.Phones()) {
        if (text && InFlashingMode(phone) && phone.flashPort == text) number = candidate;
    }
    return number;
}

int FlashBench::OpenDevice(int handle, const wchar_t* text) {
    auto lock = phones_.ForCall();
    const int number = PhoneWithFlashPort(text);
    const InstanceCall call{PHONE_LAB_OPEN_DEVICE, OnFault::Answer, number};
    return WithInstance(calls_, flashers_, handle, call, [&](Flasher& flasher) -> int {
        if (!text) return PHONE_LAB_BAD_ARGUMENT;
        if (flasher.open) return PHONE_LAB_BUSY;
        Phone* phone = phones_.FindPhone(number);
        if (!phone) return PHONE_LAB_NO_PHONE;
        if (phone->flash.openedBy != 0 || phone->flash.mode != FlashMode::Waiting) return PHONE_LAB_BUSY;
        phone->flash.openedBy = handle;
        flasher = Flasher{true, number, phone->flash.id, nullptr, false, {}};
        notices_.Post(EDeviceDebug, kOpenedMessage + phone->flashPort);
        return PHONE_LAB_OK;
    });
}

// The file set as FlashDevice received it; a refused set answers 5 (a path
// without its end) or 8 (a slot in use naming no file).
int FlashBench::RecordFileSet(const VarnFlashFiles& files, FlashRecord& record) {
    for (int i = 0; i < kFlashFileSlotCount; ++i) {
        const FileSlot& slot = files.entries[i];
        auto length = static_cast<std::size_t>(std::find(slot.path, slot.path + kFlashPathSize, L'\0') - slot.path);
        if (length == kFlashPathSize) return PHONE_LAB_BAD_ARGUMENT;
        record.slots[i] = FlashSlotRecord{std::wstring(slot.path, length), slot.value1, slot.value2, slot.inUse != 0};
        if (slot.inUse && (length == 0 || !platform::FileExists(record.slots[i].path))) {
            notices_.Post(EError, kMissingFileMessage + record.slots[i].path);
            return PHONE_LAB_NO_FILE;
        }
    }
    record.notRefurbish = files.notRefurbish;
    record.alwaysOne = files.alwaysOne;
    record.alwaysZero = files.alwaysZero;
    return PHONE_LAB_OK;
}

int FlashBench::FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener) {
    auto lock = phones_.ForCall();
    return WithInstance(calls_, flashers_, handle, {PHONE_LAB_FLASH_DEVICE}, [&](Flasher& flasher) -> int {
        if (!files || !listener) return PHONE_LAB_BAD_ARGUMENT;
        if (!flasher.open) return PHONE_LAB_NOT_OPEN;
        Phone* phone = CycleOwner(flasher.phone, flasher.cycle);
        if (!phone || !InFlashingMode(*phone)) return PHONE_LAB_NO_PHONE;
        if (phone->flash.runFlasher != 0) return PHONE_LAB_BUSY;
        FlashRecord record;
        if (int refused = RecordFileSet(*files, record)) return refused;
        phone->flash.packageVersion = PackageVersion(record);
        phone->flash.runFlasher = handle;
        phone->flash.mode = FlashMode::Flashing;
        flasher.listener = listener;
        notices_.Post(EMessage, kStartMessage + phone->FlashDeviceName());
        for (int i = 0; i < kFlashFileSlotCount; ++i) {
            const FlashSlotRecord& slot = record.slots[i];
            if (slot.inUse) notices_.Post(EDebug, kSlotMessage + std::to_wstring(i) + L": " + slot.path);
        }
        phone->lastFlash = std::move(record);
        lock_.Changed();
        return PHONE_LAB_OK;
    });
}

void FlashBench::CloseFlasherDevice(int handle, Flasher& flasher) {
    if (Phone* phone = flasher.open ? CycleOwner(flasher.phone, flasher.cycle) : nullptr) {
        if (phone->flash.openedBy == handle) phone->flash.openedBy = 0;
        if (phone->flash.runFlasher == handle) phone->flash.closed = true;
    }
    flasher.open = false;
    lock_.Changed();
}

int FlashBench::CloseDevice(int handle) {
    auto lock = phones_.ForCall();
    return WithInstance(calls_, flashers_, handle, {PHONE_LAB_CLOSE_DEVICE}, [&](Flasher& flasher) -> int {
        CloseFlasherDevice(handle, flasher);
        lock.Wait([&] { return CallbackSettled(handle); });
        return PHONE_LAB_OK;
    });
}

// ---- control side -------------------------------------------------------------------

int FlashBench::LiveFlasherCount() {
    auto lock = phones_.ForCall();
    return flashers_.Count();
}

int FlashBench::SubscriberCount(const char* call) {
    std::optional<Call> named = call ? CallByName(call) : std::nullopt;
    if (named == PHONE_LAB_LISTEN_FOR_USB) return notices_.Count(Notices::List::Usb);
    if (named == PHONE_LAB_LISTEN_MESSAGES) return notices_.Count(Notices::List::Messages);
    return -1;
}

}  // namespace rvx::lab
