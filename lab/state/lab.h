#pragma once
// The lab state every companion library shares: phones, adapter instances,
// faults and call counts, behind one lock. The lab file, when one is in use,
// is looked at on every call, so an edit shows at the next call. A restart
// starts a cycle on a thread of its own: the phone leaves, shows up in
// flashing mode, plays its status script and comes back.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lab/state/calls.h"
#include "lab/state/lab_file.h"
#include "lab/state/lab_file_watch.h"
#include "lab/state/notices.h"
#include "lab/state/phone.h"
#include "phone_lab/service.h"

namespace rvx::lab {

class Lab {
public:
    static Lab& Instance();
    Lab();

    // ---- companion side -------------------------------------------------
    int CreateAdapter(int port, int* handle);
    int ReleaseAdapter(int handle);
    int OpenPort(int handle, int port, const char* connectionId);
    int ClosePort(int handle);
    int ReadText(int handle, Call call, char* buffer, int size);
    int RunTest(int handle, Call call, int index, int* outcome);
    int Restart(int handle);
    int LastErrorText(int handle, char* buffer, int size);
    int CreateDetect();
    void ReleaseDetect();
    int CountDevices(const char* const* names, int nameCount, int* count);
    int VisitPorts(PhoneLabPortVisitor visit, void* context);

    // ---- flashing library (lab_flashing.cpp) ----------------------------
    int CreateFlasher(int* handle);
    int ReleaseFlasher(int handle);
    int Listen(Call call, EventListener* listener);
    int CancelListen(Call call, EventListener* listener);
    int VisitFlashPorts(PhoneLabPortVisitor visit, void* context);
    int OpenDevice(int handle, const wchar_t* text);
    int FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener);
    int CloseDevice(int handle);

    // ---- control side ---------------------------------------------------
    int Reset();
    int AddPhone(int number, const char* model);
    int RemovePhone(int number);
    int SetPresent(int number, bool present);
    int SetField(int number, const char* key, const char* value);
    int GetField(int number, const char* key, char* buffer, int size);
    int InjectFault(const char* call, int phone, int result, int times);
    int ClearFaults();
    int CallCount(const char* call, int phone);
    int ResetCounters();
    int LiveAdapterCount();
    int UseLabFile(const char* path);
    int LabFilePath(char* buffer, int size);
    int LabFileReportCount();
    int SetClockFactor(double factor);
    double ClockFactor();
    int LiveFlasherCount();
    int SubscriberCount(const char* call);

private:
    struct Adapter {
        bool open = false;
        int phone = kAnyPhone;         // the phone its port was opened on
        unsigned long attachment = 0;  // that phone's arrival it is linked to
        std::wstring lastError;
        int port = 0;  // the port it holds while open, whether its phone is there or not
    };
    struct Flasher {
        bool open = false;
        int phone = kAnyPhone;    // the phone whose flash port it opened
        unsigned long cycle = 0;  // that phone's cycle
        EventListener* listener = nullptr;
        bool inCallback = false;  // a status callback of it is running
        std::thread::id callbackThread;
    };
    using PortRecord = std::pair<std::wstring, std::wstring>;
    using Guard = std::unique_lock<std::mutex>;

    std::unique_lock<std::mutex> Lock();
    void Refresh();
    void Apply(LabFileContent content);
    void Arrive(Phone& phone);
    void Settle(Phone& phone, bool wasPresent);
    void LeaveIfScripted(Phone& phone, Call call);

    std::optional<int> Enter(Call call, int phone);
    std::optional<int> EnterAdapterCall(Adapter& adapter, Call call);
    Adapter* FindAdapter(int handle);
    Phone* FindPhone(int number);
    int PhoneOnPort(int port) const;
    // An open adapter other than `opening` holds the port (a serial port is exclusive).
    bool PortHeldByAnother(int port, const Adapter& opening) const;
    Phone* LinkedPhone(const Adapter& adapter);
    int CheckLink(Adapter& adapter, Phone*& phone);
    void Unlink(Adapter& adapter);
    std::vector<PortRecord> MappedPorts() const;

    // Flashing (lab_flashing.cpp).
    void StartCycle(Phone& phone, int number, int adapterHandle);
    void RunCycle(int number, unsigned long cycle);
    void PlayRun(Guard& lock, int number, unsigned long cycle);
    void ComeBack(int number, unsigned long cycle, bool flashed);
    Phone* CycleOwner(int number, unsigned long cycle);
    bool WaitInCycle(Guard& lock, int number, unsigned long cycle, int ms);
    void SleepLocked(Guard& lock, int ms);
    bool DeliverStatus(Guard& lock, int handle, int code);
    void WaitForCallback(Guard& lock, int handle);
    void CloseFlasherDevice(int handle, Flasher& flasher);
    Flasher* FindFlasher(int handle);
    bool OnLabThread();
    void WaitForCycles(Guard& lock);

    std::mutex mutex_;
    std::map<int, Phone> phones_;
    std::map<int, Adapter> adapters_;
    int nextAdapter_ = 1;
    unsigned long arrivals_ = 0;
    FaultTable faults_;      // injected through the control API
    FaultTable fileFaults_;  // from the lab file, replaced when it changes
    CallCounters counters_;
    LabFileWatch labFile_;

    std::condition_variable changed_;  // any change a cycle or a waiting call looks at
    std::map<int, Flasher> flashers_;
    int nextFlasher_ = 1;
    unsigned long cycles_ = 0;
    int activeCycles_ = 0;
    std::set<std::thread::id> cycleThreads_;
    Notices notices_;
    double clockSetting_ = 1;  // from the deployment settings beside the lab
};

}  // namespace rvx::lab
