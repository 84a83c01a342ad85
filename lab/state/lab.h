#pragma once
// The lab state every companion library shares: phones, data adapters,
// faults and call counts, behind the one lab lock. The lab file, when one is
// in use, is looked at on every call, so an edit shows at the next call. The
// flashing library's side (flashers, notices, restart cycles) is the
// FlashBench, which reaches the phones through PhoneSide.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lab/state/calls.h"
#include "lab/state/flashing.h"
#include "lab/state/instances.h"
#include "lab/state/lab_file.h"
#include "lab/state/lab_file_watch.h"
#include "lab/state/lab_lock.h"
#include "lab/state/phone.h"
#include "phone_lab/service.h"

namespace rvx::lab {

class Lab : private PhoneSide {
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

    // ---- flashing library -----------------------------------------------
    FlashBench& Flashing() { return flashing_; }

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

private:
    struct Adapter {
        bool open = false;
        int phone = kAnyPhone;         // the phone its port was opened on
        unsigned long attachment = 0;  // that phone's arrival it is linked to
        std::wstring lastError;
        int port = 0;  // the port it holds while open, whether its phone is there or not

        void NoteFault(Call call);
    };
    using PortRecord = std::pair<std::wstring, std::wstring>;

    // PhoneSide, for the flashing side.
    LabLock::Guard ForCall() override;
    Phone* FindPhone(int number) override;
    const std::map<int, Phone>& Phones() const override { return phones_; }
    void Reattach(int number, int adapter) override;

    void Refresh();
    void Apply(LabFileContent content);
    void Arrive(Phone& phone);
    void Settle(Phone& phone, bool wasPresent);
    void LeaveIfScripted(Phone& phone, Call call);

    int PhoneOnPort(int port) const;
    // An open adapter other than `opening` holds the port (a serial port is exclusive).
    bool PortHeldByAnother(int port, const Adapter& opening) const;
    Phone* LinkedPhone(const Adapter& adapter);
    int CheckLink(Adapter& adapter, Phone*& phone);
    void Unlink(Adapter& adapter);
    bool HangIfScripted(LabLock::Guard& lock, int handle, Call call);
    int LinkForCall(LabLock::Guard& lock, int handle, Call call, Adapter*& adapter, Phone*& phone);
    std::vector<PortRecord> MappedPorts() const;

    LabLock lock_;
    CallDesk calls_;
    std::map<int, Phone> phones_;
    Instances<Adapter> adapters_;
    unsigned long arrivals_ = 0;
    LabFileWatch labFile_;
    double clockSetting_ = 1;  // from the deployment settings beside the lab
    FlashBench flashing_;
};

}  // namespace rvx::lab
