// Every companion call an operation makes fails, once and then always, in
// turn. The calls are found from the lab's call counters in a clean run, so
// a call an operation starts making is covered without editing this test.
// Each row: the operation gives its stated result, nothing of the lab is
// left open (LeakSanitizer sees the module's own memory natively), and the
// next operation on the same phone works.
#include <array>
#include <map>
#include <ostream>
#include <set>

#include "connections/connection_registry.h"
#include "phone_lab/service.h"
#include "rvx/result_codes.h"
#include "tests/reliability/host_operations.h"
#include "tests/reliability/reliability_fixture.h"

namespace rvx::reliability {
namespace {

// Every call the lab counts, as the companions spell them.
constexpr std::array<const char*, PHONE_LAB_CALL_COUNT> kLabCalls = {"CreateDataAdapter",
                                                                     "ReleaseDataAdapter",
                                                                     "OpenPort",
                                                                     "ClosePort",
                                                                     "GetModelName",
                                                                     "GetTypeDesignator",
                                                                     "GetCPC",
                                                                     "GetIMEINumber",
                                                                     "GetHWID",
                                                                     "GetSWVersion",
                                                                     "GetPsnNumber",
                                                                     "GetSelfTestResult",
                                                                     "GetHardwareTest",
                                                                     "RestartPhone",
                                                                     "GetLastErrorText",
                                                                     "CreatePhoneDetect",
                                                                     "ReleasePhoneDetect",
                                                                     "GetDeviceList",
                                                                     "GetMapingList",
                                                                     "CreateVarnUsbFlash",
                                                                     "ReleaseVarnUsbFlash",
                                                                     "ListenMessages",
                                                                     "CancelListenMessages",
                                                                     "ListenForUsb",
                                                                     "CancelListenForUsb",
                                                                     "GetPortInfo",
                                                                     "OpenDevice",
                                                                     "FlashDevice",
                                                                     "CloseDevice"};
// The listener's own calls: it makes them every cycle, whatever the host does.
const std::set<std::string> kListenerCalls = {"CreatePhoneDetect", "ReleasePhoneDetect", "GetDeviceList",
                                              "GetMapingList"};
// What a faulted call returns: a failure no call gives a meaning of its own.
constexpr int kFaultResult = PHONE_LAB_INTERNAL_ERROR;

using CallCounts = std::map<std::string, int>;

CallCounts CountCalls() {
    CallCounts counts;
    for (const char* call : kLabCalls) counts[call] = phone_lab::CallCount(call);
    return counts;
}

std::vector<std::string> CallsMadeBetween(const CallCounts& before, const CallCounts& after) {
    std::vector<std::string> made;
    for (const auto& [call, count] : after)
        if (count > before.at(call) && kListenerCalls.count(call) == 0) made.push_back(call);
    return made;
}

// The lab's open objects: what the module must give back.
struct OpenObjects {
    int adapters = 0;
    int flashers = 0;
    int usbListeners = 0;
    int messageListeners = 0;
    bool operator==(const OpenObjects& o) const {
        return adapters == o.adapters && flashers == o.flashers && usbListeners == o.usbListeners &&
               messageListeners == o.messageListeners;
    }
    friend std::ostream& operator<<(std::ostream& out, const OpenObjects& o) {
        return out << o.adapters << " adapters, " << o.flashers << " flashers, " << o.usbListeners << " USB listeners, "
                   << o.messageListeners << " message listeners";
    }
};

OpenObjects LabOpenObjects() {
    return {PhoneLab_LiveAdapterCount(), PhoneLab_LiveFlasherCount(), PhoneLab_SubscriberCount("ListenForUsb"),
            PhoneLab_SubscriberCount("ListenMessages")};
}

// The stated result of an operation whose call fails, where the docs state
// one (docs/products.md); a call not listed must give one of the
// operation's stated results.
struct StatedFault {
    Operation operation;
    const char* call;
    int once;
    int always;
};

constexpr int kOk = kResultSuccess;
constexpr int kFailed = kResultMissingArgument;
constexpr int kNotIdentified = kResultNotIdentified;
constexpr int kNoProduct = kResultNoProduct;
constexpr int kRefused = kResultFileListUnreadable;

// A failed text read is only logged (0), except the designator (301) and, in
// an update, the texts that name the package (400); a failed model read
// makes no product (302), a failed IMEI read leaves the phone unidentified
// (301); a flashing call that fails ends the update with 101, a cancel that
// fails is tried again, a failed release still releases.
constexpr StatedFault kStatedFaults[] = {
    {Operation::Info, "GetModelName", kNoProduct, kNoProduct},
    {Operation::Info, "GetTypeDesignator", kNotIdentified, kNotIdentified},
    {Operation::Info, "GetCPC", kOk, kOk},
    {Operation::Info, "GetIMEINumber", kOk, kOk},
    {Operation::Info, "GetHWID", kOk, kOk},
    {Operation::Info, "GetSWVersion", kOk, kOk},
    {Operation::SelfTest, "GetModelName", kNoProduct, kNoProduct},
    {Operation::SelfTest, "GetTypeDesignator", kOk, kOk},
    {Operation::SelfTest, "GetSelfTestResult", kOk, kOk},
    {Operation::Backup, "GetModelName", kNoProduct, kNoProduct},
    {Operation::Backup, "GetIMEINumber", kNotIdentified, kNotIdentified},
    {Operation::ManualTest, "GetModelName", kNoProduct, kNoProduct},
    {Operation::ManualTest, "GetHardwareTest", kOk, kOk},
    {Operation::Update, "GetModelName", kNoProduct, kNoProduct},
    {Operation::Update, "GetIMEINumber", kNotIdentified, kNotIdentified},
    {Operation::Update, "GetTypeDesignator", kRefused, kRefused},
    {Operation::Update, "GetCPC", kRefused, kRefused},
    {Operation::Update, "GetHWID", kOk, kOk},
    {Operation::Update, "RestartPhone", kFailed, kFailed},
    {Operation::Update, "CreateVarnUsbFlash", kFailed, kFailed},
    {Operation::Update, "ListenMessages", kOk, kOk},
    {Operation::Update, "CancelListenMessages", kOk, kOk},
    {Operation::Update, "ListenForUsb", kFailed, kFailed},
    {Operation::Update, "CancelListenForUsb", kOk, kOk},
    // One failed attempt is tried again within the flash wait.
    {Operation::Update, "GetPortInfo", kOk, kFailed},
    {Operation::Update, "OpenDevice", kOk, kFailed},
    {Operation::Update, "FlashDevice", kFailed, kFailed},
    {Operation::Update, "ReleaseVarnUsbFlash", kOk, kOk},
};

const StatedFault* StatedFaultOf(Operation operation, const std::string& call) {
    for (const StatedFault& stated : kStatedFaults)
        if (stated.operation == operation && call == stated.call) return &stated;
    return nullptr;
}

// The documented holds: a console whose notices the flashing library never
// cancels is left to it for good, still subscribed (docs/products.md).
OpenObjects HeldAfter(Operation operation, const std::string& call, bool always) {
    OpenObjects held;
    if (operation != Operation::Update || !always) return held;
    if (call == "CancelListenMessages") held.messageListeners = 1;
    if (call == "CancelListenForUsb") held.usbListeners = 1;
    return held;
}

struct MatrixCase {
    Operation operation;
    bool always;
};

std::ostream& operator<<(std::ostream& out, const MatrixCase& c) {
    return out << NameOf(c.operation) << (c.always ? " always" : " once");
}

class FaultMatrixTest : public ReliabilityTest, public ::testing::WithParamInterface<MatrixCase> {
protected:
    // A fresh runtime and lab with phone 1 served; its operations.
    void ServeOnePhone() {
        FreshRuntime();
        phone_lab::Reset();
        AddPhones(1);
        StartListening();
        operations_ = std::make_unique<HostOperations>(host);
        phone_ = {Arrive(1, kPhoneModel).id, platform::Utf8ToWide(phone_lab::Phone(1).Get("imei")),
                  platform::Utf8ToWide(kPhoneModel)};
    }
    void LetGo() {
        operations_.reset();
        FreshRuntime();
    }
    int RunOperation() { return operations_->Run(GetParam().operation, phone_, firmwareId_); }
    // The first version the phone is offered: what an update installs.
    void ChooseFirmware() {
        std::vector<std::wstring> offered;
        ASSERT_EQ(operations_->Info(phone_, &offered), 0);
        ASSERT_FALSE(offered.empty()) << "no firmware offered";
        firmwareId_ = offered.front();
    }

    // The calls a clean run of the operation makes.
    std::vector<std::string> CallsOfACleanRun() {
        ServeOnePhone();
        ChooseFirmware();
        CallCounts before = CountCalls();
        EXPECT_EQ(RunOperation(), 0) << "the clean run failed";
        std::vector<std::string> calls = CallsMadeBetween(before, CountCalls());
        LetGo();
        return calls;
    }

    void RunRow(const std::string& call) {
        const MatrixCase& row = GetParam();
        ServeOnePhone();
        ChooseFirmware();
        OpenObjects before = LabOpenObjects();
        phone_lab::InjectFault(call, kFaultResult, row.always ? PHONE_LAB_ALWAYS : PHONE_LAB_ONCE);
        int result = RunOperation();
        const StatedFault* stated = StatedFaultOf(row.operation, call);
        if (stated)
            EXPECT_EQ(result, row.always ? stated->always : stated->once);
        else
            EXPECT_EQ(StatedResults(row.operation).count(result), 1u) << "result " << result << " is not stated";
        PhoneLab_ClearFaults();
        ReplugWhenLeftInFlashingMode();

        // Given back: every object the row opened, once the phone is served
        // again (a model read that always fails lets the phone go).
        OpenObjects held = HeldAfter(row.operation, call, row.always);
        OpenObjects expected{before.adapters, before.flashers, before.usbListeners + held.usbListeners,
                             before.messageListeners + held.messageListeners};
        EXPECT_TRUE(WaitUntil([&] { return operations_->Info(phone_) == 0; })) << "the phone is not served again";
        EXPECT_TRUE(WaitUntil([&] { return LabOpenObjects() == expected; }))
            << "left open: " << LabOpenObjects() << " instead of " << expected;
        ChooseFirmware();
        EXPECT_EQ(RunOperation(), 0) << "the next operation on the phone failed";
        ++rows_;
        results_[result]++;
        LetGo();
    }

    // A phone whose flashing never began stays in flashing mode until it is
    // unplugged, as a real one does: the technician plugs it in again.
    void ReplugWhenLeftInFlashingMode() {
        phone_lab::Phone phone(1);
        if (phone.Get("mode") != "flash") return;
        std::size_t before = alerts.Alerts().Count();
        phone.Detach();
        ASSERT_TRUE(WaitUntil([] { return ModuleRuntime::Instance().Connections().KnownPhoneCount() == 0; }));
        phone.Attach();
        ASSERT_TRUE(alerts.WaitForAlerts(before + 1, behaviour::kListenerBound));
        WaitUntilRecorded(phone_.connection);
        ++replugged_;
    }

    std::unique_ptr<HostOperations> operations_;
    int replugged_ = 0;
    PhoneOnSlot phone_;
    std::wstring firmwareId_;
    int rows_ = 0;
    std::map<int, int> results_;
};

TEST_P(FaultMatrixTest, EachCallFailingGivesTheStatedResultAndLeavesNothingBehind) {
    std::vector<std::string> calls = CallsOfACleanRun();
    ASSERT_FALSE(calls.empty());
    std::string made;
    for (const std::string& call : calls) made += " " + call;
    std::cout << NameOf(GetParam().operation) << " makes" << made << std::endl;
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        RunRow(call);
        if (HasFatalFailure()) return;
    }
    std::string summary;
    for (const auto& [result, count] : results_) summary += " " + std::to_string(result) + ":" + std::to_string(count);
    std::cout << NameOf(GetParam().operation) << (GetParam().always ? " always" : " once") << ": " << rows_
              << " rows, results" << summary << ", " << replugged_ << " left in flashing mode" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(EachOperation, FaultMatrixTest,
                         ::testing::Values(MatrixCase{Operation::Info, false}, MatrixCase{Operation::Info, true},
                                           MatrixCase{Operation::Update, false}, MatrixCase{Operation::Update, true},
                                           MatrixCase{Operation::SelfTest, false},
                                           MatrixCase{Operation::SelfTest, true}, MatrixCase{Operation::Backup, false},
                                           MatrixCase{Operation::Backup, true},
                                           MatrixCase{Operation::ManualTest, false},
                                           MatrixCase{Operation::ManualTest, true}),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             return std::string(NameOf(info.param.operation)) + (info.param.always ? "Always" : "Once");
                         });

}  // namespace
}  // namespace rvx::reliability
