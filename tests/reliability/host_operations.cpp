/*
 * Runs phone operations through the module's exports on behalf of one host. HostOperations creates
 * two manufacturer objects, and Run sends an operation to the method that makes the matching call
 * with freshly built host objects for its outputs. Those objects die with the method, so the
 * result code is what comes back, except that Info can also hand out the offered firmware ids and
 * Connections the slot states. StatedResults lists the codes a test may accept for an operation.
 */
#include "tests/reliability/host_operations.h"

#include <map>

#include "rvx/exports.h"
#include "rvx/result_codes.h"

namespace rvx::reliability {
namespace {

using hostobj::HostBinary;
using hostobj::HostPhoneIdentifier;
using hostobj::HostPhoneInformation;
using hostobj::HostString;
using hostobj::HostStringList;
using hostobj::HostUpdateInformation;

constexpr wchar_t kCaller[] = L"reliability";
constexpr char kVibraTestDefinitions[] = "<xml><test name=\"Vibra test\"/></xml>";
constexpr int kUpdateFirmware = 7;

}  // namespace

// The names also become part of generated test names, so they must stay distinct and free of
// spaces and punctuation. The "?" is reached only by a value outside the enumeration.
const char* NameOf(Operation operation) {
    switch (operation) {
        case Operation::Info: return "GetPhoneInfo";
        case Operation::Offers: return "GetFirmwareUpdateInfo";
        case Operation::SelfTest: return "PhoneSelfTest";
        case Operation::Backup: return "BackupUserData";
        case Operation::ManualTest: return "RunManualHardwareTest";
        case Operation::Update: return "UpdatePhone";
    }
    return "?";
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A new Operation needs a row here, since at() throws for a missing one. The sets
// differ on purpose: 301 is accepted from a backup but not from a self test, and 400 from an
// update alone.
const std::set<int>& StatedResults(Operation operation) {
    // docs/products.md and docs/module.md: 101 for a failed step or check,
    // 301 for a phone not identified, 302 when no product serves the slot
    // (the phone left), 400 for a package that cannot be flashed.
    static const std::map<Operation, std::set<int>> stated = {
        {Operation::Info, {kResultSuccess, kResultMissingArgument, kResultNotIdentified, kResultNoProduct}},
        {Operation::Offers, {kResultSuccess, kResultMissingArgument, kResultNotIdentified, kResultNoProduct}},
        {Operation::SelfTest, {kResultSuccess, kResultMissingArgument, kResultNoProduct}},
        {Operation::Backup, {kResultSuccess, kResultMissingArgument, kResultNotIdentified, kResultNoProduct}},
        {Operation::ManualTest, {kResultSuccess, kResultMissingArgument, kResultNoProduct}},
        {Operation::Update,
         {kResultSuccess, kResultMissingArgument, kResultNotIdentified, kResultNoProduct, kResultFileListUnreadable}},
    };
    return stated.at(operation);
}

// static_cast checks nothing at run time, so the exports must really return objects of these two
// classes.
HostOperations::HostOperations(testhost::TestHostCallback& host)
    : manufacturer_(static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host))),
      extended_(static_cast<CPelmManufacturerExt*>(CreateManufacturerInterfaceExt(&host))) {}

// Released through the exports that match their creation, not with delete, and in reverse order.
// Copying is disabled in the class, so each object is released once.
HostOperations::~HostOperations() {
    DeleteManufacturerInterfaceExt(extended_);
    DeleteManufacturerInterface(manufacturer_);
}

// `firmwareId` matters to Update alone. The -1 after the switch is in no operation's stated
// results, so an unhandled operation fails the test that ran it.
int HostOperations::Run(Operation operation, const PhoneOnSlot& phone, const std::wstring& firmwareId) {
    switch (operation) {
        case Operation::Info: return Info(phone);
        case Operation::Offers: return Offers(phone);
        case Operation::SelfTest: return SelfTest(phone);
        case Operation::Backup: return Backup(phone);
        case Operation::ManualTest: return ManualTest(phone);
        case Operation::Update: return Update(phone, firmwareId);
    }
    return -1;
}

// `offered` is replaced whatever the result, so check for success before using the ids. Passing
// null skips the copying.
int HostOperations::Info(const PhoneOnSlot& phone, std::vector<std::wstring>* offered) {
    HostPhoneInformation info;
    HostUpdateInformation update;
    HostString error;
    int filled = 0;
    int result = manufacturer_->GetPhoneInfo(kCaller, phone.connection.c_str(), 1, &info, &filled, &update, &error);
    if (offered) {
        offered->clear();
        for (std::size_t i = 0; i < update.Versions().Size(); ++i) offered->push_back(update.Versions().At(i)->Id());
    }
    return result;
}

// Identifies the phone by connection and model, where the other operations use the connection
// alone or with the IMEI. The offers are dropped; Info is the way to read them.
int HostOperations::Offers(const PhoneOnSlot& phone) {
    HostUpdateInformation update;
    return manufacturer_->GetFirmwareUpdateInfo(kCaller, phone.connection.c_str(), phone.model.c_str(), &update,
                                                nullptr);
}

// The status is an output separate from the returned result and is dropped here, so callers cannot
// see it.
int HostOperations::SelfTest(const PhoneOnSlot& phone) {
    int status = 0;
    HostBinary resultFile;
    HostString error;
    return manufacturer_->PhoneSelfTest(kCaller, phone.connection.c_str(), &status, &resultFile, &error);
}

int HostOperations::Backup(const PhoneOnSlot& phone) {
    HostPhoneIdentifier identifier(phone.imei);
    HostStringList content;
    HostString backupId;
    HostString error;
    return manufacturer_->BackupUserData(kCaller, phone.connection.c_str(), &identifier, 0, nullptr, &content,
                                         &backupId, &error);
}

int HostOperations::ManualTest(const PhoneOnSlot& phone) {
    const std::string text = kVibraTestDefinitions;
    // Copied from a std::string, so the terminating zero of the literal is not part of the
    // definitions.
    HostBinary definitions(std::vector<char>(text.begin(), text.end()));
    HostBinary resultFile;
    HostString error;
    return extended_->RunManualHardwareTest(nullptr, kCaller, phone.connection.c_str(), &definitions, &resultFile,
                                            &error);
}

// The id should come from Info's `offered` list, as the fault matrix does by taking the first
// entry.
int HostOperations::Update(const PhoneOnSlot& phone, const std::wstring& firmwareId) {
    HostPhoneIdentifier identifier(phone.imei);
    HostString error;
    return manufacturer_->UpdatePhone(kCaller, phone.connection.c_str(), &identifier, 0, L"", kUpdateFirmware, 0,
                                      firmwareId.c_str(), L"", &error);
}

int HostOperations::Connections(std::vector<SlotState>& slots) {
    testhost::ConnectionListRecorder list;
    int result = manufacturer_->GetConnections(kCaller, &list, nullptr);
    // Cleared after the call and refilled even when it failed, so a caller never sees slots left
    // from an earlier query.
    slots.clear();
    for (const auto& connection : list.Connections().Items())
        slots.push_back({connection.id, connection.state, connection.name});
    return result;
}

}  // namespace rvx::reliability
