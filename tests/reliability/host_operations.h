#pragma once
// The phone operations a host runs, as the reliability tests call them: each
// through the exports with the host's own objects, answering only its result.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "module/core/manufacturer.h"
#include "module/core/manufacturer_ext.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::reliability {

enum class Operation { Info, Offers, SelfTest, Backup, ManualTest, Update };

const char* NameOf(Operation operation);
// The results the operation states: success and each of its failures.
const std::set<int>& StatedResults(Operation operation);

// The phone an operation is for: its connection and what identifies it.
struct PhoneOnSlot {
    std::wstring connection;
    std::wstring imei;
    std::wstring model;
};

// Both manufacturer objects of one host, made through the exports. The
// folders a self test and a manual test write their result files to are the
// test's (the current directory and the host folder).
class HostOperations {
public:
    explicit HostOperations(testhost::TestHostCallback& host);
    ~HostOperations();
    HostOperations(const HostOperations&) = delete;
    HostOperations& operator=(const HostOperations&) = delete;

    CPelmManufacturer& Manufacturer() { return *manufacturer_; }

    // Runs `operation` on the phone; an update installs `firmwareId`.
    int Run(Operation operation, const PhoneOnSlot& phone, const std::wstring& firmwareId = L"");
    // The phone information with the update check, and the ids offered.
    int Info(const PhoneOnSlot& phone, std::vector<std::wstring>* offered = nullptr);
    // The connection states GetConnections reports, in slot order, with the
    // names of the connected slots.
    struct SlotState {
        std::wstring id;
        int state = 0;
        std::wstring name;
    };
    int Connections(std::vector<SlotState>& slots);

private:
    int Offers(const PhoneOnSlot& phone);
    int SelfTest(const PhoneOnSlot& phone);
    int Backup(const PhoneOnSlot& phone);
    int ManualTest(const PhoneOnSlot& phone);
    int Update(const PhoneOnSlot& phone, const std::wstring& firmwareId);

    CPelmManufacturer* manufacturer_ = nullptr;
    CPelmManufacturerExt* extended_ = nullptr;
};

}  // namespace rvx::reliability
