// What the module does with the lab's misbehaving phones: a companion call
// that hangs, texts that fill their buffer without a terminating zero or
// carry bytes of no meaning.
#include <atomic>
#include <thread>

#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostPhoneIdentifier;
using hostobj::HostPhoneInformation;
using hostobj::HostString;

constexpr wchar_t kNotIdentified[] = L"Failed to identify connected phone";
// Lab ms: far longer than any wait of the module in these operations.
constexpr int kLongHangMs = 5000;

class LabFaultsTest : public ProductTest {
protected:
    int PhoneStatus(const std::wstring& connection, HostString* error = nullptr, int phone = 1) {
        HostPhoneIdentifier identifier(ImeiOf(phone));
        int first = -1, second = -1;
        int result = Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &identifier, &first, &second, error);
        EXPECT_EQ(first, result == 0 ? 123 : -1);
        return result;
    }
    int Info(const std::wstring& connection, HostPhoneInformation& info) {
        return Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, nullptr, nullptr, nullptr);
    }
};

// ---- a call that hangs ---------------------------------------------------------------

// The operation's IMEI read hangs with no bound of its own: the operation
// waits for it, the listener goes on serving another phone meanwhile, and
// the phone leaving ends the call (the read fails: not identified), after
// which the listener lets the phone go.
TEST_F(LabFaultsTest, AnOperationHangingInACompanionCallEndsWhenThePhoneLeaves) {
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("hang", "GetIMEINumber");
    std::atomic<int> result{-1};
    HostString error;
    std::thread operation([&] { result = PhoneStatus(connection, &error); });
    ASSERT_TRUE(WaitUntil([] { return phone_lab::CallCount("GetIMEINumber", 1) == 1; }));

    testhost::Alert second = Arrive(2, "C21-1(QH-103)");
    EXPECT_NE(second.id, connection);
    EXPECT_EQ(result, -1) << "the read still hangs";

    std::size_t before = alerts.Alerts().Count();
    phone_lab::Phone(1).Detach();
    operation.join();
    EXPECT_EQ(result, 301);
    EXPECT_EQ(error.Text(), kNotIdentified);
    testhost::Alert departure = WaitForAlert(before + 1);
    EXPECT_EQ(departure.id, connection);
    EXPECT_EQ(departure.state, 0);
    EXPECT_EQ(PhoneStatus(second.id, nullptr, 2), 0) << "the other phone is served as before";
}

// A hang that ends within its lab-time bound is only a slow call: the
// operation gives its usual result once the call answers.
TEST_F(LabFaultsTest, ACallHangingForABoundedTimeEndsTheOperationAsUsual) {
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("hang", "GetIMEINumber").Set("hang_ms", kLongHangMs);
    EXPECT_EQ(PhoneStatus(connection), 0);
    EXPECT_EQ(phone_lab::Phone(1).Get("hang"), "");
}

// The listener's check of a new port (its model read) hangs: nothing is
// announced while it does; the phone leaving ends the call, the port counts
// as no phone, and once the phone is back it arrives once, as usual.
TEST_F(LabFaultsTest, AnArrivalWhoseLinkCheckHangsAnnouncesNothingUntilThePhoneAnswers) {
    SetConnectionAlertInterface(&alerts);
    phone_lab::Phone phone = phone_lab::AddPhone(1, "Orvel M10(QH-101)").Set("hang", "GetModelName").Attach();
    ASSERT_TRUE(WaitUntil([] { return phone_lab::CallCount("GetModelName", 1) == 1; }));
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
    phone.Detach();
    ASSERT_TRUE(WaitUntil([] { return PhoneLab_LiveAdapterCount() == 0; })) << "the port that did not answer is let go";
    EXPECT_EQ(alerts.Alerts().Count(), 0u);

    phone.Attach();
    testhost::Alert arrival = WaitForAlert(1);
    EXPECT_EQ(arrival.state, 1);
    WaitUntilRecorded(arrival.id);
    EXPECT_EQ(PhoneStatus(arrival.id), 0);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

// ---- texts from the phone --------------------------------------------------------------

// A library that fills the whole buffer, leaving no terminating zero: the
// module reads up to the buffer's end and no further (256 bytes for the
// identity texts, 50 for the software version).
struct FullBuffer {
    const char* key;
    const char* call;
    std::size_t bufferSize;
    std::wstring (*shown)(HostPhoneInformation&);
};

class UnterminatedTexts : public LabFaultsTest, public ::testing::WithParamInterface<FullBuffer> {};

TEST_P(UnterminatedTexts, AreReadUpToTheBuffersEnd) {
    std::wstring connection = Connect(1);
    std::string text;
    for (int i = 0; text.size() < 300; ++i) text += static_cast<char>('A' + i % 26);
    phone_lab::Phone(1).Set(GetParam().key, text).Set("unterminated", GetParam().call);
    HostPhoneInformation info;
    EXPECT_EQ(Info(connection, info), 0);
    EXPECT_EQ(GetParam().shown(info), platform::Utf8ToWide(text.substr(0, GetParam().bufferSize)));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, UnterminatedTexts,
    ::testing::Values(FullBuffer{"imei", "GetIMEINumber", 256, [](HostPhoneInformation& i) { return i.Imei(); }},
                      FullBuffer{"hwid", "GetHWID", 256, [](HostPhoneInformation& i) { return i.HardwareId(); }},
                      FullBuffer{"sw_version", "GetSWVersion", 50,
                                 [](HostPhoneInformation& i) { return i.Firmware().Name(); }}),
    [](const ::testing::TestParamInfo<FullBuffer>& info) { return std::string(info.param.key); });

// Bytes of no meaning (control characters, bytes Windows-1252 leaves
// unassigned, line ends) are taken as ANSI text up to the first zero byte;
// an IMEI read so identifies only a host that claims exactly that text.
TEST_F(LabFaultsTest, GarbageBytesAreTakenAsTextUpToTheFirstZero) {
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("raw.imei", "33 35 01 7F 80 81 FF 0D 0A 00 39 39").Set("raw.sw_version", "00 31");
    const std::wstring decoded = L"35\u0001\u007F\u20AC\u0081\u00FF\r\n";
    HostPhoneInformation info;
    EXPECT_EQ(Info(connection, info), 0);
    EXPECT_EQ(info.Imei(), decoded);
    EXPECT_EQ(info.Firmware().Name(), L"");
    HostPhoneIdentifier claimed(decoded), other(L"35");
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &claimed, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &other, nullptr, nullptr, nullptr), 301);
}

}  // namespace
}  // namespace rvx::behaviour
