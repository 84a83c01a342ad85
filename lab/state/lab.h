#pragma once
// The lab state every companion library shares: phones, adapter instances,
// faults and call counts, behind one lock. The lab file, when one is in use,
// is looked at on every call, so an edit shows at the next call.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab/state/calls.h"
#include "lab/state/lab_file.h"
#include "lab/state/lab_file_watch.h"
#include "lab/state/phone.h"
#include "phone_lab/service.h"

namespace rvx::lab {

class Lab {
public:
    static Lab& Instance();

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

private:
    struct Adapter {
        bool open = false;
        int phone = kAnyPhone;         // the phone its port was opened on
        unsigned long attachment = 0;  // that phone's arrival it is linked to
        std::wstring lastError;
    };
    using PortRecord = std::pair<std::wstring, std::wstring>;

    std::unique_lock<std::mutex> Lock();
    void Refresh();
    void Apply(LabFileContent content);
    void Arrive(Phone& phone);
    void Settle(Phone& phone, bool wasPresent);

    std::optional<int> Enter(Call call, int phone);
    std::optional<int> EnterAdapterCall(Adapter& adapter, Call call);
    Adapter* FindAdapter(int handle);
    Phone* FindPhone(int number);
    int PhoneOnPort(int port) const;
    Phone* LinkedPhone(const Adapter& adapter);
    int CheckLink(Adapter& adapter, Phone*& phone);
    void Unlink(Adapter& adapter);
    std::vector<PortRecord> MappedPorts() const;

    std::mutex mutex_;
    std::map<int, Phone> phones_;
    std::map<int, Adapter> adapters_;
    int nextAdapter_ = 1;
    unsigned long arrivals_ = 0;
    FaultTable faults_;      // injected through the control API
    FaultTable fileFaults_;  // from the lab file, replaced when it changes
    CallCounters counters_;
    LabFileWatch labFile_;
};

}  // namespace rvx::lab
