// The flashing library's side of the lab: a restart cycle per phone on a
// thread of its own, the flash ports, the devices the flashers open and the
// status scripts they play.
#include <algorithm>
#include <chrono>
#include <string_view>

#include "lab/state/clock_setting.h"
#include "lab/state/lab.h"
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

std::chrono::steady_clock::time_point RealDeadline(int labMs) {
    // At a clock factor of 10, 500 lab milliseconds end after 50 real ones.
    double realMs = labMs / platform::ClockFactor();
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double, std::milli>(realMs));
}

bool InFlashingMode(const Phone& phone) {
    return phone.present && (phone.flash.mode == FlashMode::Waiting || phone.flash.mode == FlashMode::Flashing);
}

std::string FirstLine(const std::wstring& path) {
    platform::File file = platform::File::Open(path, platform::FileMode::Read);
    if (!file.IsOpen()) return {};
    std::string text(kFirstLineLimit, '\0');
    // Cuts the buffer to the bytes really read; a first line longer than the limit is cut as well.
    text.resize(file.Read(text.data(), text.size()));
    return text.substr(0, text.find_first_of("\r\n"));
}

// The version the first file naming one gives, in slot order.
std::wstring PackageVersion(const FlashRecord& record) {
    for (const FlashSlotRecord& slot : record.slots) {
        if (!slot.inUse) continue;
        std::string line = FirstLine(slot.path);
        std::string_view::size_type equals = line.find('=');
        // The key is compared without its case and outer blanks, so "Version = 2.1" gives 2.1.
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
    // With the script 10, 20, 1 and a failure after 2, the run plays 10, 20, 2. A count of zero,
    // or one that reaches the script's length, leaves the script whole.
    if (phone.flashFailAfter > 0 && static_cast<std::size_t>(phone.flashFailAfter) < script.size()) {
        script.resize(static_cast<std::size_t>(phone.flashFailAfter));
        script.push_back(kStatusFailed);
    }
    return script;
}

}  // namespace

// ---- the cycle ------------------------------------------------------------------

void Lab::StartCycle(Phone& phone, int number, int adapterHandle) {
    // Needs the lab lock, as it changes the phone without taking it. The fresh id also ends an
    // older cycle of this phone: CycleOwner no longer answers that cycle's thread, which then
    // leaves.
    phone.flash = FlashCycle();
    phone.flash.mode = FlashMode::Restarting;
    phone.flash.id = ++cycles_;
    phone.flash.restartedBy = adapterHandle;
    // Counted before the thread exists, so that WaitForCycles cannot see zero while a cycle is
    // about to begin.
    ++activeCycles_;
    try {
        std::thread(&Lab::RunCycle, this, number, phone.flash.id).detach();
    } catch (...) {
        // No thread was started, so the count and the phone go back; otherwise WaitForCycles would
        // wait for ever.
        --activeCycles_;
        phone.flash = FlashCycle();
        throw;
    }
}

// Tells a cycle's thread whether the phone is still its own. Any wait or callback lets the lock
// go, and the phone may then be removed or restarted, so pointers from before it must be fetched
// again here.
Phone* Lab::CycleOwner(int number, unsigned long cycle) {
    Phone* phone = FindPhone(number);
    return phone && phone->flash.id == cycle ? phone : nullptr;
}

bool Lab::WaitInCycle(Guard& lock, int number, unsigned long cycle, int ms) {
    // Wakes early only when the phone has left the cycle; other change signals do not shorten the
    // wait.
    changed_.wait_until(lock, RealDeadline(ms), [&] { return !CycleOwner(number, cycle); });
    return CycleOwner(number, cycle) != nullptr;
}

void Lab::SleepLocked(Guard& lock, int ms) {
    // One deadline for the whole loop, so change signals neither shorten nor stretch the sleep.
    auto deadline = RealDeadline(ms);
    while (changed_.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
}

// Detached, so that nothing has to join it; Reset waits for the count.
void Lab::RunCycle(int number, unsigned long cycle) {
    Guard lock(mutex_);
    // Lets OnLabThread recognise a listener that calls the lab from inside OnStatus.
    cycleThreads_.insert(std::this_thread::get_id());
    try {
        Phone* phone = CycleOwner(number, cycle);
        if (phone && WaitInCycle(lock, number, cycle, phone->restartMs + phone->flashAppearMs)) {
            if (CycleOwner(number, cycle)->flashAppears) {
                PlayRun(lock, number, cycle);
            } else {
                ComeBack(number, cycle, false);
            }
        }
    } catch (...) {
        // Out of memory: the cycle ends where it is.
    }
    cycleThreads_.erase(std::this_thread::get_id());
    --activeCycles_;
    changed_.notify_all();
}

// In flashing mode: the USB notice, then the run a FlashDevice starts.
void Lab::PlayRun(Guard& lock, int number, unsigned long cycle) {
    Phone* phone = CycleOwner(number, cycle);
    phone->flash.mode = FlashMode::Waiting;
    notices_.Post(EUsbConnected, phone->FlashDeviceName());
    // No time limit: the phone stays in Waiting until FlashDevice names a flasher or the cycle
    // ends.
    changed_.wait(lock, [&] {
        Phone* owner = CycleOwner(number, cycle);
        return !owner || owner->flash.runFlasher != 0;
    });
    phone = CycleOwner(number, cycle);
    if (!phone) return;
    // Copied, since the lock is let go between the codes and the phone may vanish or be set
    // otherwise meanwhile.
    const int flasher = phone->flash.runFlasher;
    const int statusMs = phone->flashStatusMs;
    const std::vector<int> script = RunScript(*phone);
    const std::vector<int> afterClose = phone->flashAfterClose;
    bool finished = false;
    for (int code : script) {
        if (!WaitInCycle(lock, number, cycle, statusMs)) {
            // Unplugged or removed while flashing: the run fails, unless
            // its device is closed already.
            notices_.Post(EError, kLeftMessage);
            Flasher* owner = FindFlasher(flasher);
            if (owner && owner->open) DeliverStatus(lock, flasher, kStatusFailed);
            return;
        }
        // Closing does not cut the interval short; it is noticed here, and the remaining codes are
        // skipped.
        if (CycleOwner(number, cycle)->flash.closed) break;
        DeliverStatus(lock, flasher, code);
        // One finished code makes the run a success, even if others follow it. A run closed before
        // that code ends as failed.
        if (code == kStatusFinished) finished = true;
    }
    phone = CycleOwner(number, cycle);
    if (!phone) return;
    // A library that misbehaves: codes after the device was closed.
    if (phone->flash.closed) {
        // CloseDevice leaves the listener in place, so these codes reach it; after ReleaseFlasher,
        // DeliverStatus finds none and they go nowhere.
        for (int code : afterClose) {
            if (!WaitInCycle(lock, number, cycle, statusMs)) return;
            DeliverStatus(lock, flasher, code);
        }
    }
    phone = CycleOwner(number, cycle);
    if (!phone) return;
    notices_.Post(finished ? EMessage : EError, finished ? kFinishedMessage : kFailedMessage);
    phone->flash.mode = FlashMode::Rebooting;
    if (WaitInCycle(lock, number, cycle, phone->rebootMs)) ComeBack(number, cycle, finished);
}

// Back in normal mode on the same port. The adapter that restarted the
// phone is linked to it again: the module never reopens a link after an
// update. Every other link stays lost.
void Lab::ComeBack(int number, unsigned long cycle, bool flashed) {
    Phone* phone = CycleOwner(number, cycle);
    if (flashed) {
        // A version set on the phone goes before the one read from the flash files; with neither,
        // the old version stays.
        if (!phone->flashVersion.empty()) {
            phone->swVersion = phone->flashVersion;
        } else if (!phone->flash.packageVersion.empty()) {
            phone->swVersion = phone->flash.packageVersion;
        }
    }
    // Read before the number is renewed below, to tell a link that was still good from one lost
    // earlier. With the phone at 4 and arrivals at 9, a restarting adapter at 4 moves to 10 with
    // the phone, while one at 3 stays lost.
    unsigned long before = phone->attachment;
    Adapter* adapter = FindAdapter(phone->flash.restartedBy);
    phone->flash = FlashCycle();
    phone->attachment = ++arrivals_;
    if (adapter && adapter->open && adapter->phone == number && adapter->attachment == before) {
        adapter->attachment = phone->attachment;
    } else {
        phone->connection.clear();
    }
    changed_.notify_all();
}

// Calls the listener with the lab lock let go, so that it can call the lab itself. inCallback and
// the thread id are set first, for WaitForCallback to hold back a closing or releasing thread
// until OnStatus has returned.
bool Lab::DeliverStatus(Guard& lock, int handle, int code) {
    Flasher* flasher = FindFlasher(handle);
    if (!flasher || !flasher->listener) return false;
    EventListener* listener = flasher->listener;
    flasher->inCallback = true;
    flasher->callbackThread = std::this_thread::get_id();
    lock.unlock();
    try {
        listener->OnStatus(code);
    } catch (...) {
        // A listener's failure stays with it.
    }
    lock.lock();
    // The flasher may have been released during the callback, so it is looked up again and the old
    // pointer is not touched.
    if (Flasher* still = FindFlasher(handle)) still->inCallback = false;
    changed_.notify_all();
    return true;
}

// A callback running on this very thread (a listener closing its device
// from inside OnStatus) cannot be waited for.
void Lab::WaitForCallback(Guard& lock, int handle) {
    changed_.wait(lock, [&] {
        Flasher* flasher = FindFlasher(handle);
        return !flasher || !flasher->inCallback || flasher->callbackThread == std::this_thread::get_id();
    });
}

bool Lab::OnLabThread() {
    return cycleThreads_.count(std::this_thread::get_id()) > 0 || notices_.OnDeliveryThread();
}

void Lab::WaitForCycles(Guard& lock) {
    // A cycle's thread would wait for its own count to fall.
    if (OnLabThread()) return;
    changed_.wait(lock, [this] { return activeCycles_ == 0; });
}

Lab::Flasher* Lab::FindFlasher(int handle) {
    auto found = flashers_.find(handle);
    return found == flashers_.end() ? nullptr : &found->second;
}

// ---- companion side ---------------------------------------------------------------

int Lab::CreateFlasher(int* handle) {
    auto lock = Lock();
    // The fault is asked for before the arguments are checked, so it answers even for a null
    // handle.
    if (std::optional<int> fault = Enter(PHONE_LAB_CREATE_VARN_USB_FLASH, kAnyPhone)) return *fault;
    if (!handle) return PHONE_LAB_BAD_ARGUMENT;
    flashers_[nextFlasher_] = Flasher();
    *handle = nextFlasher_++;
    return PHONE_LAB_OK;
}

// The instance goes even when a fault makes the call report failure.
int Lab::ReleaseFlasher(int handle) {
    auto lock = Lock();
    Flasher* flasher = FindFlasher(handle);
    if (!flasher) {
        // The call passes through Enter even for an unknown handle, but a fault's answer is
        // dropped here.
        Enter(PHONE_LAB_RELEASE_VARN_USB_FLASH, kAnyPhone);
        return PHONE_LAB_UNKNOWN_HANDLE;
    }
    std::optional<int> fault = Enter(PHONE_LAB_RELEASE_VARN_USB_FLASH, flasher->phone);
    CloseFlasherDevice(handle, *flasher);
    // Order matters: without a listener no new status starts, the wait sees out one that is
    // running, and only then does the instance go.
    flasher->listener = nullptr;
    WaitForCallback(lock, handle);
    flashers_.erase(handle);
    return fault.value_or(PHONE_LAB_OK);
}

int Lab::Listen(Call call, EventListener* listener) {
    {
        auto lock = Lock();
        if (std::optional<int> fault = Enter(call, kAnyPhone)) return *fault;
        if (!listener) return PHONE_LAB_BAD_ARGUMENT;
    }
    notices_.Subscribe(call == PHONE_LAB_LISTEN_FOR_USB ? Notices::List::Usb : Notices::List::Messages, listener);
    return PHONE_LAB_OK;
}

// Unsubscribes outside the lab lock: it may wait for a notice whose listener
// is calling the lab.
int Lab::CancelListen(Call call, EventListener* listener) {
    {
        auto lock = Lock();
        if (std::optional<int> fault = Enter(call, kAnyPhone)) return *fault;
        if (!listener) return PHONE_LAB_BAD_ARGUMENT;
    }
    notices_.Unsubscribe(call == PHONE_LAB_CANCEL_LISTEN_FOR_USB ? Notices::List::Usb : Notices::List::Messages,
                         listener);
    return PHONE_LAB_OK;
}

int Lab::VisitFlashPorts(PhoneLabPortVisitor visit, void* context) {
    std::vector<PortRecord> ports;
    {
        auto lock = Lock();
        if (std::optional<int> fault = Enter(PHONE_LAB_GET_PORT_INFO, kAnyPhone)) return *fault;
        if (!visit) return PHONE_LAB_BAD_ARGUMENT;
        for (const auto& [number, phone] : phones_) {
            if (InFlashingMode(phone) && phone.flashListed) ports.emplace_back(phone.flashPort, phone.FlashDeviceName());
        }
    }
    // Visited after the lock is let go, so the visitor may call the lab. The texts belong to the
    // local list and are gone once this call returns.
    for (const auto& [openText, deviceName] : ports) visit(context, openText.c_str(), deviceName.c_str());
    return PHONE_LAB_OK;
}

int Lab::OpenDevice(int handle, const wchar_t* text) {
    auto lock = Lock();
    int number = kAnyPhone;
    // Looked up ahead of the checks, so that Enter can be told which phone is meant.
    for (const auto& [candidate, phone] : phones_) {
        if (text && InFlashingMode(phone) && phone.flashPort == text) number = candidate;
    }
    Flasher* flasher = FindFlasher(handle);
    if (!flasher) {
        Enter(PHONE_LAB_OPEN_DEVICE, number);
        return PHONE_LAB_UNKNOWN_HANDLE;
    }
    if (std::optional<int> fault = Enter(PHONE_LAB_OPEN_DEVICE, number)) return *fault;
    if (!text) return PHONE_LAB_BAD_ARGUMENT;
    if (flasher->open) return PHONE_LAB_BUSY;
    Phone* phone = FindPhone(number);
    if (!phone) return PHONE_LAB_NO_PHONE;
    // A device closed during its run has no opener any more, but the mode is past Waiting, so it
    // cannot be opened again in this cycle.
    if (phone->flash.openedBy != 0 || phone->flash.mode != FlashMode::Waiting) return PHONE_LAB_BUSY;
    // The flasher also keeps the cycle's id, so a device opened in one cycle is of no use in the
    // phone's next one.
    phone->flash.openedBy = handle;
    *flasher = Flasher{true, number, phone->flash.id, nullptr, false, {}};
    notices_.Post(EDeviceDebug, kOpenedMessage + phone->flashPort);
    return PHONE_LAB_OK;
}

int Lab::FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener) {
    auto lock = Lock();
    Flasher* flasher = FindFlasher(handle);
    if (!flasher) {
        Enter(PHONE_LAB_FLASH_DEVICE, kAnyPhone);
        return PHONE_LAB_UNKNOWN_HANDLE;
    }
    if (std::optional<int> fault = Enter(PHONE_LAB_FLASH_DEVICE, flasher->phone)) return *fault;
    if (!files || !listener) return PHONE_LAB_BAD_ARGUMENT;
    if (!flasher->open) return PHONE_LAB_NOT_OPEN;
    Phone* phone = CycleOwner(flasher->phone, flasher->cycle);
    if (!phone || !InFlashingMode(*phone)) return PHONE_LAB_NO_PHONE;
    // Stays set until the cycle record is replaced, so a cycle has one run at most.
    if (phone->flash.runFlasher != 0) return PHONE_LAB_BUSY;
    // Filled apart from the phone, so a refused call leaves its state and last record alone.
    FlashRecord record;
    for (int i = 0; i < kFlashFileSlotCount; ++i) {
        const FileSlot& slot = files->entries[i];
        auto length = static_cast<std::size_t>(std::find(slot.path, slot.path + kFlashPathSize, L'\0') - slot.path);
        // No terminator was found within the array. Unused slots are held to this too.
        if (length == kFlashPathSize) return PHONE_LAB_BAD_ARGUMENT;
        record.slots[i] = FlashSlotRecord{std::wstring(slot.path, length), slot.value1, slot.value2, slot.inUse != 0};
        if (slot.inUse && (length == 0 || !platform::FileExists(record.slots[i].path))) {
            notices_.Post(EError, kMissingFileMessage + record.slots[i].path);
            return PHONE_LAB_NO_FILE;
        }
    }
    record.notRefurbish = files->notRefurbish;
    record.alwaysOne = files->alwaysOne;
    record.alwaysZero = files->alwaysZero;
    // Read at the start of the run, but applied by ComeBack, and only after a finished one.
    phone->flash.packageVersion = PackageVersion(record);
    // PlayRun waits for this. It goes on once the lock is let go, and by then the listener is set
    // as well.
    phone->flash.runFlasher = handle;
    phone->flash.mode = FlashMode::Flashing;
    flasher->listener = listener;
    notices_.Post(EMessage, kStartMessage + phone->FlashDeviceName());
    for (int i = 0; i < kFlashFileSlotCount; ++i) {
        if (record.slots[i].inUse) notices_.Post(EDebug, kSlotMessage + std::to_wstring(i) + L": " + record.slots[i].path);
    }
    // Moved last, as the notices above still read its paths.
    phone->lastFlash = std::move(record);
    changed_.notify_all();
    return PHONE_LAB_OK;
}

void Lab::CloseFlasherDevice(int handle, Flasher& flasher) {
    if (Phone* phone = flasher.open ? CycleOwner(flasher.phone, flasher.cycle) : nullptr) {
        if (phone->flash.openedBy == handle) phone->flash.openedBy = 0;
        if (phone->flash.runFlasher == handle) phone->flash.closed = true;
    }
    flasher.open = false;
    changed_.notify_all();
}

int Lab::CloseDevice(int handle) {
    auto lock = Lock();
    Flasher* flasher = FindFlasher(handle);
    if (!flasher) {
        Enter(PHONE_LAB_CLOSE_DEVICE, kAnyPhone);
        return PHONE_LAB_UNKNOWN_HANDLE;
    }
    // A fault leaves the device open, unlike in ReleaseFlasher, where it changes only the answer.
    if (std::optional<int> fault = Enter(PHONE_LAB_CLOSE_DEVICE, flasher->phone)) return *fault;
    CloseFlasherDevice(handle, *flasher);
    // A status call in progress ends before the answer, unless this call came from inside it.
    WaitForCallback(lock, handle);
    return PHONE_LAB_OK;
}

// ---- control side -------------------------------------------------------------------

int Lab::LiveFlasherCount() {
    auto lock = Lock();
    return static_cast<int>(flashers_.size());
}

int Lab::SubscriberCount(const char* call) {
    std::optional<Call> named = call ? CallByName(call) : std::nullopt;
    // A null or other name gives -1, which differs from 0, a list without listeners.
    if (named == PHONE_LAB_LISTEN_FOR_USB) return notices_.Count(Notices::List::Usb);
    if (named == PHONE_LAB_LISTEN_MESSAGES) return notices_.Count(Notices::List::Messages);
    return -1;
}

}  // namespace rvx::lab
