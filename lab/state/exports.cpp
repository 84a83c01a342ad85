// The lab-state library's C functions: each forwards to the one lab and lets
// nothing escape.

#include "lab/state/lab.h"
#include "phone_lab/control.h"
#include "phone_lab/service.h"

namespace {

using rvx::lab::Lab;

// Runs one piece of work on the shared lab and turns an exception into an error code, since none
// may cross the C boundary. Lab::Instance() is called inside the try, so a failure to set up the
// lab is answered the same way.
template <class Work>
int Guarded(Work work) noexcept {
    try {
        return work(Lab::Instance());
    } catch (...) {
        return PHONE_LAB_INTERNAL_ERROR;
    }
}

}  // namespace

extern "C" {

// ---- companion side -----------------------------------------------------------

PHONE_LAB_API int PhoneLabService_CreateAdapter(int port, int* handle) {
    return Guarded([&](Lab& lab) { return lab.CreateAdapter(port, handle); });
}
PHONE_LAB_API int PhoneLabService_ReleaseAdapter(int handle) {
    return Guarded([&](Lab& lab) { return lab.ReleaseAdapter(handle); });
}
PHONE_LAB_API int PhoneLabService_OpenPort(int handle, int port, const char* connectionId) {
    return Guarded([&](Lab& lab) { return lab.OpenPort(handle, port, connectionId); });
}
PHONE_LAB_API int PhoneLabService_ClosePort(int handle) {
    return Guarded([&](Lab& lab) { return lab.ClosePort(handle); });
}
// One entry serves several calls; the number says which one is meant and is passed on as it comes.
PHONE_LAB_API int PhoneLabService_ReadText(int handle, int call, char* buffer, int size) {
    return Guarded([&](Lab& lab) { return lab.ReadText(handle, static_cast<PhoneLabCall>(call), buffer, size); });
}
PHONE_LAB_API int PhoneLabService_RunTest(int handle, int call, int index, int* outcome) {
    return Guarded([&](Lab& lab) { return lab.RunTest(handle, static_cast<PhoneLabCall>(call), index, outcome); });
}
PHONE_LAB_API int PhoneLabService_Restart(int handle) {
    return Guarded([&](Lab& lab) { return lab.Restart(handle); });
}
PHONE_LAB_API int PhoneLabService_LastErrorText(int handle, char* buffer, int size) {
    return Guarded([&](Lab& lab) { return lab.LastErrorText(handle, buffer, size); });
}
PHONE_LAB_API int PhoneLabService_CreateDetect(void) {
    return Guarded([&](Lab& lab) { return lab.CreateDetect(); });
}
// Guarded needs a result to return, hence the OK. It is dropped here, so the caller doesn't learn
// of a failure.
PHONE_LAB_API void PhoneLabService_ReleaseDetect(void) {
    Guarded([&](Lab& lab) {
        lab.ReleaseDetect();
        return PHONE_LAB_OK;
    });
}
PHONE_LAB_API int PhoneLabService_CountDevices(const char* const* names, int nameCount, int* count) {
    return Guarded([&](Lab& lab) { return lab.CountDevices(names, nameCount, count); });
}
PHONE_LAB_API int PhoneLabService_VisitPorts(PhoneLabPortVisitor visit, void* context) {
    return Guarded([&](Lab& lab) { return lab.VisitPorts(visit, context); });
}

// ---- flashing library -----------------------------------------------------------

PHONE_LAB_API int PhoneLabService_CreateFlasher(int* handle) {
    return Guarded([&](Lab& lab) { return lab.Flashing().CreateFlasher(handle); });
}
// Closes the device, drops the listener and waits for a status callback still running on another
// thread before the instance goes. Called from inside that callback, it doesn't wait, as it would
// be waiting for itself.
PHONE_LAB_API int PhoneLabService_ReleaseFlasher(int handle) {
    return Guarded([&](Lab& lab) { return lab.Flashing().ReleaseFlasher(handle); });
}
// The check matters because FlashBench::Listen takes any code other than the USB one as a
// subscription to messages. A number refused here is not counted and uses up no fault.
PHONE_LAB_API int PhoneLabService_Listen(int call, EventListener* listener) {
    if (call != PHONE_LAB_LISTEN_MESSAGES && call != PHONE_LAB_LISTEN_FOR_USB) return PHONE_LAB_BAD_ARGUMENT;
    return Guarded([&](Lab& lab) { return lab.Flashing().Listen(static_cast<PhoneLabCall>(call), listener); });
}
// Takes the cancel codes, not the listen codes used to subscribe; passing a listen code is a bad
// argument.
PHONE_LAB_API int PhoneLabService_CancelListen(int call, EventListener* listener) {
    if (call != PHONE_LAB_CANCEL_LISTEN_MESSAGES && call != PHONE_LAB_CANCEL_LISTEN_FOR_USB) {
        return PHONE_LAB_BAD_ARGUMENT;
    }
    return Guarded([&](Lab& lab) { return lab.Flashing().CancelListen(static_cast<PhoneLabCall>(call), listener); });
}
// The ports are copied under the lab lock and visited after it is released, so the visitor may
// call the lab. The texts belong to that copy and are gone once this call returns; a visitor that
// keeps them must copy them.
PHONE_LAB_API int PhoneLabService_VisitFlashPorts(PhoneLabPortVisitor visit, void* context) {
    return Guarded([&](Lab& lab) { return lab.Flashing().VisitFlashPorts(visit, context); });
}
// The text must equal the flash port of a phone in flashing mode. The answer is busy if this
// flasher already has a device open, or if the phone is opened by another flasher or already
// flashing.
PHONE_LAB_API int PhoneLabService_OpenDevice(int handle, const wchar_t* text) {
    return Guarded([&](Lab& lab) { return lab.Flashing().OpenDevice(handle, text); });
}
// PHONE_LAB_OK means the run was accepted, not finished: the phone's cycle thread wakes up and
// sends the status codes to the listener later. The listener must outlive CloseDevice, which
// leaves it registered, and codes scripted for after the close still reach it. ReleaseFlasher is
// what clears it.
PHONE_LAB_API int PhoneLabService_FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener) {
    return Guarded([&](Lab& lab) { return lab.Flashing().FlashDevice(handle, files, listener); });
}
// Marks the run closed, so its main script stops before the next code, then waits for a callback
// in progress on another thread. Closing a flasher with no open device is also answered with OK.
PHONE_LAB_API int PhoneLabService_CloseDevice(int handle) {
    return Guarded([&](Lab& lab) { return lab.Flashing().CloseDevice(handle); });
}

// ---- control side -------------------------------------------------------------

PHONE_LAB_API int PhoneLab_Reset(void) {
    return Guarded([&](Lab& lab) { return lab.Reset(); });
}
PHONE_LAB_API int PhoneLab_AddPhone(int phone, const char* model) {
    return Guarded([&](Lab& lab) { return lab.AddPhone(phone, model); });
}
PHONE_LAB_API int PhoneLab_RemovePhone(int phone) {
    return Guarded([&](Lab& lab) { return lab.RemovePhone(phone); });
}
PHONE_LAB_API int PhoneLab_Attach(int phone) {
    return Guarded([&](Lab& lab) { return lab.SetPresent(phone, true); });
}
// Attach and Detach share SetPresent and differ only in the flag; neither goes through AddPhone or
// RemovePhone.
PHONE_LAB_API int PhoneLab_Detach(int phone) {
    return Guarded([&](Lab& lab) { return lab.SetPresent(phone, false); });
}
PHONE_LAB_API int PhoneLab_SetField(int phone, const char* key, const char* value) {
    return Guarded([&](Lab& lab) { return lab.SetField(phone, key, value); });
}
PHONE_LAB_API int PhoneLab_GetField(int phone, const char* key, char* buffer, int size) {
    return Guarded([&](Lab& lab) { return lab.GetField(phone, key, buffer, size); });
}
PHONE_LAB_API int PhoneLab_InjectFault(const char* call, int phone, int result, int times) {
    return Guarded([&](Lab& lab) { return lab.InjectFault(call, phone, result, times); });
}
PHONE_LAB_API int PhoneLab_ClearFaults(void) {
    return Guarded([&](Lab& lab) { return lab.ClearFaults(); });
}
PHONE_LAB_API int PhoneLab_CallCount(const char* call, int phone) {
    return Guarded([&](Lab& lab) { return lab.CallCount(call, phone); });
}
PHONE_LAB_API int PhoneLab_ResetCounters(void) {
    return Guarded([&](Lab& lab) { return lab.ResetCounters(); });
}
PHONE_LAB_API int PhoneLab_LiveAdapterCount(void) {
    return Guarded([&](Lab& lab) { return lab.LiveAdapterCount(); });
}
PHONE_LAB_API int PhoneLab_UseLabFile(const char* path) {
    return Guarded([&](Lab& lab) { return lab.UseLabFile(path); });
}
PHONE_LAB_API int PhoneLab_LabFilePath(char* buffer, int size) {
    return Guarded([&](Lab& lab) { return lab.LabFilePath(buffer, size); });
}
PHONE_LAB_API int PhoneLab_LabFileReportCount(void) {
    return Guarded([&](Lab& lab) { return lab.LabFileReportCount(); });
}
PHONE_LAB_API int PhoneLab_SetClockFactor(double factor) {
    return Guarded([&](Lab& lab) { return lab.SetClockFactor(factor); });
}
// Can't use Guarded, whose int error code would read as a speed here. A failure yields 1, the same
// factor ReadClockSetting falls back to.
PHONE_LAB_API double PhoneLab_ClockFactor(void) {
    try {
        return Lab::Instance().ClockFactor();
    } catch (...) {
        return 1;
    }
}
// Counts flashers created and not yet released, whether or not they have a device open.
PHONE_LAB_API int PhoneLab_LiveFlasherCount(void) {
    return Guarded([&](Lab& lab) { return lab.Flashing().LiveFlasherCount(); });
}
// Accepts the exact names "ListenForUsb" and "ListenMessages"; null or another name, the cancel
// calls included, gives -1, which keeps it apart from a list with 0 subscribers.
PHONE_LAB_API int PhoneLab_SubscriberCount(const char* call) {
    return Guarded([&](Lab& lab) { return lab.Flashing().SubscriberCount(call); });
}

}  // extern "C"
