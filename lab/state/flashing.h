#pragma once
// The flashing library's side of the lab: the flashers and the devices they
// open, the listeners' subscriptions and notices, and the cycle a restart
// starts on a thread of its own (the phone leaves, shows up in flashing mode,
// plays its status script and comes back). It reaches the phones only
// through PhoneSide and shares the one lab lock.
#include <map>
#include <set>
#include <thread>

#include "companions/usb_flash.h"
#include "lab/state/calls.h"
#include "lab/state/instances.h"
#include "lab/state/lab_lock.h"
#include "lab/state/notices.h"
#include "lab/state/phone.h"
#include "phone_lab/service.h"

namespace rvx::lab {

// What the flashing side needs of the phones; all but ForCall with the lab
// lock held.
class PhoneSide {
public:
    // The lab lock for one call into the lab: a changed lab file redefines
    // the phones first.
    virtual LabLock::Guard ForCall() = 0;
    virtual Phone* FindPhone(int number) = 0;
    virtual const std::map<int, Phone>& Phones() const = 0;
    // The phone is back in normal mode, a new arrival on its port: of the
    // links to it only that of `adapter` carries over.
    virtual void Reattach(int number, int adapter) = 0;

protected:
    ~PhoneSide() = default;
};

class FlashBench {
public:
    FlashBench(LabLock& lock, CallDesk& calls, PhoneSide& phones) : lock_(lock), calls_(calls), phones_(phones) {}

    // ---- flashing library -------------------------------------------------
    int CreateFlasher(int* handle);
    int ReleaseFlasher(int handle);
    int Listen(Call call, EventListener* listener);
    int CancelListen(Call call, EventListener* listener);
    int VisitFlashPorts(PhoneLabPortVisitor visit, void* context);
    int OpenDevice(int handle, const wchar_t* text);
    int FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener);
    int CloseDevice(int handle);

    // ---- control side -----------------------------------------------------
    int LiveFlasherCount();
    int SubscriberCount(const char* call);

    // ---- the phone side, with the lab lock held ---------------------------
    // `adapter` restarted the phone numbered `number`: its cycle begins.
    void StartCycle(Phone& phone, int number, int adapter);
    // Once the phones have gone: waits until every cycle has ended, then
    // drops the notices not yet delivered.
    void EndCycles(LabLock::Guard& lock);

private:
    struct Flasher {
        bool open = false;
        int phone = kAnyPhone;    // the phone whose flash port it opened
        unsigned long cycle = 0;  // that phone's cycle
        EventListener* listener = nullptr;
        bool inCallback = false;  // a status callback of it is running
        std::thread::id callbackThread;

        void NoteFault(Call) {}  // a flasher keeps no last-error text
    };
    class CycleRun;

    void RunCycle(int number, unsigned long cycle);
    Phone* CycleOwner(int number, unsigned long cycle);
    int PhoneWithFlashPort(const wchar_t* text) const;
    int RecordFileSet(const VarnFlashFiles& files, FlashRecord& record);
    void CloseFlasherDevice(int handle, Flasher& flasher);
    // No status callback of the flasher runs on another thread (one running
    // on this very thread, a listener closing its device from inside
    // OnStatus, cannot be waited for).
    bool CallbackSettled(int handle);
    bool OnLabThread();

    LabLock& lock_;
    CallDesk& calls_;
    PhoneSide& phones_;
    Instances<Flasher> flashers_;
    unsigned long cycles_ = 0;
    int activeCycles_ = 0;
    std::set<std::thread::id> cycleThreads_;
    Notices notices_;
};

}  // namespace rvx::lab
