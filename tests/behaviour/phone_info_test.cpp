// The phone information read through the data link, as the host receives it.
#include <memory>

#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostPhoneInformation;
using hostobj::HostString;
using hostobj::HostUpdateInformation;

// Checks GetPhoneInfo, which reads a connected phone value by value and fills the host's
// information object. Expected values come from the phone lab's own settings and from the picture
// file on disk, and the debug lines fix the order of the reads. Injected faults then show which
// failure ends the operation and which only leaves a value out. The remaining tests cover a
// missing picture and null arguments.
std::vector<char> BinFile(const std::wstring& name) {
    std::vector<char> bytes;
    EXPECT_TRUE(platform::ReadWholeFile(platform::HostExecutableFolder() + name, bytes));
    return bytes;
}

// Asks the lab for the value the phone was set up with, so the tests hold no copy that could go
// out of date.
std::wstring Field(int phone, const char* key) { return platform::Utf8ToWide(phone_lab::Phone(phone).Get(key)); }

TEST_F(ProductTest, EveryReadOfAPhoneReachesTheInformation) {
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    platform::DebugCapture debug;
    HostPhoneInformation info;
    HostUpdateInformation update;
    HostString error(L"before");
    // Starts at -1 so that the 0 written by a successful call can be told from a variable nobody
    // touched.
    int filled = -1;
    ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, &filled, &update, &error), 0);

    EXPECT_EQ(info.PhoneModel(), L"Orvel M10i(QH-102)");
    EXPECT_EQ(info.Imei(), Field(1, "imei"));
    EXPECT_EQ(info.Identifier().Id1(), Field(1, "imei"));
    EXPECT_EQ(info.HardwareId(), Field(1, "hwid"));
    // One software version fills the id, the name and the description; only the variant comes from
    // another field, the cpc.
    EXPECT_EQ(info.Firmware().Id(), Field(1, "sw_version"));
    EXPECT_EQ(info.Firmware().Name(), Field(1, "sw_version"));
    EXPECT_EQ(info.Firmware().Variant(), Field(1, "cpc"));
    EXPECT_EQ(info.Firmware().Description(), Field(1, "sw_version"));
    EXPECT_EQ(info.Functions().Flags(), (std::array<int, 6>{1, 1, 0, 1, 1, 1}));
    // The first recorded call sets flag 3 to 0, so the zero among the ones is written on purpose
    // and not just a value nobody set.
    EXPECT_EQ(info.Functions().Calls().Texts().front(), L"SetSupportFlag3(0)");
    // The picture is the file named after the type designator, here QH-102, which also stands in
    // brackets in the model name.
    EXPECT_EQ(info.Image().Bytes(), BinFile(L"QH-102.png"));
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(update.Calls().Count(), 0u);  // no update check asked for: untouched
    EXPECT_EQ(error.Text(), L"before");

    // The order matters: designator, product code, IMEI, hardware id, then software version. The
    // test on several failed reads depends on the version coming last.
    const std::vector<std::wstring> expected = {
        L"[ServiceModule00006]GetPhoneInfo start!",
        L"[ServiceModule00006]TypeDesignator is",
        L"QH-102",
        L"[ServiceModule00006]Product code is",
        Field(1, "cpc"),
        L"[ServiceModule00006]IMEI Number is",
        Field(1, "imei"),
        L"[ServiceModule00006]Hardware ID is",
        Field(1, "hwid"),
        L"[ServiceModule00006]SW Version is",
        Field(1, "sw_version"),
        L"[ServiceModule00006]Get Phone Info All OK!",
    };
    std::vector<std::wstring> lines = LinesFrom(debug, expected.front());
    // Cuts off whatever is logged after the expected lines. Taking the smaller size keeps a short
    // log short instead of padding it with empty lines, which would blur the comparison.
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected);
}

// One failing call with the code, the host's error text and the debug line it must produce. The
// line is expected for every call, even where the error text stays.
struct ReadFault {
    const char* call;
    int result;
    const wchar_t* errorText;  // null: the error text stays
    const wchar_t* failLine;
};

class PhoneInfoReadFault : public ProductTest, public ::testing::WithParamInterface<ReadFault> {};

// Each read failing in turn: only the type designator ends the operation;
// every other failure shows in the error text (not the hardware id's) and in
// the value left out.
TEST_P(PhoneInfoReadFault, OneFailedRead) {
    const ReadFault& fault = GetParam();
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    // The fault strikes once, so the other reads of the same run succeed and their values can be
    // checked.
    phone_lab::InjectFault(fault.call, 5, PHONE_LAB_ONCE, 1);
    platform::DebugCapture debug;
    HostPhoneInformation info;
    HostString error(L"before");
    int filled = -1;
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, &filled, nullptr, &error), fault.result);
    EXPECT_EQ(error.Text(), fault.errorText ? fault.errorText : L"before");
    EXPECT_TRUE(debug.Contains(fault.failLine));
    const std::string call = fault.call;
    if (call == "GetTypeDesignator") {
        // The model name is set before the first read, so it is the one value the host keeps when
        // the designator fails.
        EXPECT_EQ(info.Calls().Texts(), std::vector<std::wstring>{L"SetPhoneModel(C21-1(QH-103))"});
        EXPECT_EQ(filled, -1);
        return;
    }
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(info.Imei(), call == "GetIMEINumber" ? L"" : Field(1, "imei"));
    // Without an IMEI the identifier is not set at all, rather than set to an empty text.
    EXPECT_EQ(info.Identifier().Calls().Count(), call == "GetIMEINumber" ? 0u : 1u);
    EXPECT_EQ(info.HardwareId(), call == "GetHWID" ? L"" : Field(1, "hwid"));
    EXPECT_EQ(info.Firmware().Variant(), call == "GetCPC" ? L"" : Field(1, "cpc"));
    EXPECT_EQ(info.Firmware().Name(), call == "GetSWVersion" ? L"" : Field(1, "sw_version"));
    // The flags do not depend on the four reads that may fail, so they are the same in each of
    // these cases.
    EXPECT_EQ(info.Functions().Flags(), (std::array<int, 6>{1, 1, 0, 1, 1, 1}));
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Get Phone Info All OK!"));
}

// The host's text and the log line differ in spacing and sometimes in wording, so each is spelled
// out in full.
INSTANTIATE_TEST_SUITE_P(
    EachRead, PhoneInfoReadFault,
    ::testing::Values(ReadFault{"GetTypeDesignator", 301, L"Get TypeDesignator Fail ! ",
                                L"[ServiceModule00006]Get TypeDesignator Fail!"},
                      ReadFault{"GetCPC", 0, L"Get CPC Fail ! ", L"[ServiceModule00006]Get CPC Fail!"},
                      ReadFault{"GetIMEINumber", 0, L"Get IMEI Error ! ", L"[ServiceModule00006]Get IMEI Error!"},
                      ReadFault{"GetHWID", 0, nullptr, L"[ServiceModule00006]Get Hardware ID Fail!"},
                      ReadFault{"GetSWVersion", 0, L"Get SWVersion Fail ! ",
                                L"[ServiceModule00006]Get SWVersion Fail!"}),
    [](const ::testing::TestParamInfo<ReadFault>& info) { return std::string(info.param.call); });

TEST_F(ProductTest, WithSeveralFailedReadsTheLastTextStays) {
    std::wstring connection = Connect(1);
    // The faults are set in another order than the reads take place. The IMEI fault is set last,
    // yet the version's text remains, because each failing read overwrites the one before.
    phone_lab::InjectFault("GetCPC", 5, PHONE_LAB_ONCE);
    phone_lab::InjectFault("GetSWVersion", 5, PHONE_LAB_ONCE);
    phone_lab::InjectFault("GetIMEINumber", 5, PHONE_LAB_ONCE);
    HostPhoneInformation info;
    HostString error;
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error.Text(), L"Get SWVersion Fail ! ");
    // Null out-pointers are skipped, with every read failing but the first.
    for (const char* call : {"GetCPC", "GetIMEINumber", "GetHWID", "GetSWVersion"})
        phone_lab::InjectFault(call, 5, PHONE_LAB_ONCE);
    // Four failures with no place for a text or a filled mark still end with 0, since only the
    // type designator can stop the operation.
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, nullptr, nullptr, nullptr), 0);
}

// A module folder without the model pictures.
class NoPictureTest : public ProductTest {
protected:
    // The module folder is chosen before the base SetUp, so the base already starts with the one
    // that has no pictures.
    void SetUp() override {
        folder_ = std::make_unique<moduletest::ScratchFolder>(L"nopictures");
        UseModuleFolder(folder_->Path());
        ProductTest::SetUp();
    }
    std::unique_ptr<moduletest::ScratchFolder> folder_;
};

TEST_F(NoPictureTest, AModelWithoutAPictureGetsOneZeroByte) {
    std::wstring connection = Connect(1, "X21-0(QH-104)");
    HostPhoneInformation info;
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, nullptr, nullptr, nullptr), 0);
    // The image is still delivered, as a single zero byte, so the host does not receive an empty
    // binary.
    EXPECT_EQ(info.Image().Bytes(), std::vector<char>{0});
}

TEST_F(ProductTest, NullArgumentsOfThePhoneInformation) {
    std::wstring connection = Connect(1);
    const wchar_t* c = connection.c_str();
    HostPhoneInformation info;
    HostUpdateInformation update;
    int filled = -1;
    // The information object is required even when the update object is there.
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", c, 0, nullptr, &filled, &update, nullptr), 101);
    // The 1 asks for an update check, and that makes the update object required: the same null is
    // accepted with 0 further down.
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", c, 1, &info, &filled, nullptr, nullptr), 101);
    EXPECT_EQ(filled, -1);
    // Both refusals come before the first read, so the phone is not asked and the filled mark
    // keeps its -1.
    EXPECT_EQ(phone_lab::CallCount("GetTypeDesignator"), 0);
    // Without an update check the update object is never needed.
    EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", c, 0, &info, &filled, nullptr, nullptr), 0);
    EXPECT_EQ(filled, 0);
}

}  // namespace
}  // namespace rvx::behaviour
