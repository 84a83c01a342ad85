// The lab file: written, read, rewritten while the companions are in use.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "lab/state/lab_file_watch.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "tests/lab/flash_side.h"
#include "tests/lab/module_side.h"

namespace {

using lab_test::Adapter;
using lab_test::DetectedCount;
using lab_test::Mapping;
using rvx::platform::WideToUtf8;

// The text ends inside the section of phone 2, so a test that appends a bare key, such as "present
// = 0", changes phone 2 and leaves phone 1 alone. A section added after phone 2 would redirect
// those appended keys.
constexpr const char* kTwoPhones =
    "[phone 1]\n"
    "model = Orvel M10(QH-101)\n"
    "port = 12\n"
    "imei = 111111111111111\n"
    "hardware_test.1 = 11, 0\n"
    "\n"
    "[phone 2]\n"
    "model = X21-0(QH-104)\n"
    "port = 7\n";

// Lab time per real time: restarts take their time in lab time.
constexpr double kFastLab = 100;

// Each test gets a reset lab and its own scratch folder. UseFile names the file to the lab for the
// first time; Write replaces the content of a file already named and waits, so the next lab call
// sees it.
class LabFileTest : public ::testing::Test {
protected:
    // The reset comes before the clock factor, so the factor is set on the fresh lab. A failed
    // assertion here makes GoogleTest skip the test body.
    void SetUp() override {
        phone_lab::Reset();
        phone_lab::SetClockFactor(kFastLab);
        ASSERT_TRUE(scratch_.Created());
    }

    // Writes the file and lets the lab's look interval pass (real time), so
    // the next call into the lab looks at the file.
    void Write(const std::string& text) {
        WriteOnly(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(rvx::lab::LabFileWatch::kLookIntervalMs + kLookSlackMs));
    }
    // The assertion returns from this helper only: a failed write marks the test as failed, but
    // the calling test runs on.
    void WriteOnly(const std::string& text) {
        ASSERT_TRUE(rvx::platform::WriteWholeFile(path_, text.data(), text.size()));
    }
    // The file is written before the lab is told its path, so the lab's first read finds the
    // content and no wait is needed.
    void UseFile(const std::string& text) {
        WriteOnly(text);
        phone_lab::UseLabFile(WideToUtf8(path_));
    }

    // Sleeping for exactly the look interval could end right on its boundary, so this is added on
    // top.
    static constexpr int kLookSlackMs = 20;

    // Must stay declared above path_, which is built from it: members are initialised in order of
    // declaration.
    rvx::platform::test::ScratchFolder scratch_;
    const std::wstring path_ = scratch_ / L"lab_file.cfg";
};

TEST_F(LabFileTest, FileDefinesThePhones) {
    UseFile(kTwoPhones);
    EXPECT_EQ(phone_lab::LabFilePath(), WideToUtf8(path_));
    EXPECT_EQ(DetectedCount(), 2) << "phones of the file are plugged in unless it says otherwise";
    // Neither phone has a usb_name, so the expected names are built from the port: port = 12 gives
    // "Orvel USB Serial Port (COM12)".
    std::vector<lab_test::PortRecord> expected = {{L"Orvel USB Serial Port (COM12)", L"OrvelDevice1"},
                                                  {L"Orvel USB Serial Port (COM7)", L"OrvelDevice2"}};
    EXPECT_EQ(Mapping(), expected);
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Read(&DataAdapter::GetModelName), "Orvel M10(QH-101)");
    EXPECT_EQ(link.Read(&DataAdapter::GetIMEINumber, kIdentityTextBufferSize), "111111111111111");
    EXPECT_EQ(Adapter(7).Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "QH-104");
}

TEST_F(LabFileTest, AFileDefinesASerialDeviceOfAnotherMake) {
    // With a foreign usb_name and data_link = 0 the port still appears in the mapping and opens,
    // but the device is not counted as a phone and a read reports that no phone is there.
    UseFile("[phone 1]\nmodel = Orvel M10(QH-101)\nport = 9\nusb_name = Foreign Modem\ndata_link = 0\n");
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_EQ(Mapping().size(), 1u);
    Adapter link(9);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
}

TEST_F(LabFileTest, RewrittenFileChangesTheLabAtTheNextLook) {
    UseFile(kTwoPhones);
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    int outcome = 0;
    // Takes the first entry of "hardware_test.1 = 11, 0". The 0 expected after the rewrite is the
    // second entry; had the edit restarted the list, that call would give 11 again.
    EXPECT_EQ(link.adapter->GetHardwareTest(1, &outcome), 11);

    // Two things differ from kTwoPhones: the imei of phone 1 and the absence of phone 2. Model,
    // port and outcomes of phone 1 stay the same, which is what lets its link survive.
    Write(
        "[phone 1]\n"
        "model = Orvel M10(QH-101)\n"
        "port = 12\n"
        "imei = 222222222222222222\n"
        "hardware_test.1 = 11, 0\n");
    EXPECT_EQ(DetectedCount(), 1) << "phone 2 left with its section";
    EXPECT_EQ(link.Read(&DataAdapter::GetIMEINumber, kIdentityTextBufferSize), "222222222222222222")
        << "an unchanged phone keeps its open link";
    EXPECT_EQ(link.adapter->GetHardwareTest(1, &outcome), 0) << "and its place in its outcomes";
    EXPECT_EQ(phone_lab::Phone(1).Get("connection"), "USB 65");
}

TEST_F(LabFileTest, PresentZeroUnplugsAndOneBringsThePhoneBack) {
    UseFile(kTwoPhones);
    Adapter link(7);
    ASSERT_TRUE(link.Open());
    // The extra key falls into the section of phone 2, the phone on port 7 that the open link
    // belongs to.
    Write(std::string(kTwoPhones) + "present = 0\n");
    EXPECT_EQ(DetectedCount(), 1);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    Write(std::string(kTwoPhones) + "present = 1\n");
    EXPECT_EQ(DetectedCount(), 2);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE) << "the old link stays lost";
    EXPECT_EQ(Adapter(7).openResult, PHONE_LAB_BUSY) << "and still holds the port";
    // Closing works on a lost link too and is what frees port 7: the open before it is refused as
    // busy, the one after it succeeds.
    EXPECT_EQ(link.adapter->ClosePort(), 0);
    EXPECT_TRUE(Adapter(7).Open());
}

TEST_F(LabFileTest, MovingAPhoneToAnotherPortBreaksItsLink) {
    UseFile(kTwoPhones);
    Adapter link(7);
    ASSERT_TRUE(link.Open());
    // Phone 2 now has two port keys, 7 and then 8. The later one counts, so the phone moves to
    // port 8 and the link opened on port 7 is lost.
    Write(std::string(kTwoPhones) + "port = 8\n");
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    EXPECT_TRUE(Adapter(8).Open());
}

TEST_F(LabFileTest, MalformedFileIsReportedOnceAndLeavesTheLabAsItWas) {
    UseFile(kTwoPhones);
    // Makes sure the good file is in force before stderr is captured, so the counts further down
    // show that the malformed file changed nothing.
    ASSERT_EQ(DetectedCount(), 2);

    ::testing::internal::CaptureStderr();
    Write("[phone 1]\nmodel = Orvel M10(QH-101)\nimel = 1\n");
    // The three calls from here on all come after the look interval has passed, yet a single
    // report is expected.
    EXPECT_EQ(DetectedCount(), 2);
    EXPECT_EQ(DetectedCount(), 2);
    Adapter(12);
    std::string reported = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(PhoneLab_LabFileReportCount(), 1);
    EXPECT_NE(reported.find("line 3: unknown key \"imel\""), std::string::npos) << reported;
    // The first line break must be the last character, which allows exactly one line. For empty
    // text both sides would be npos, so the check above is the one that proves a report was
    // written.
    EXPECT_EQ(reported.find('\n'), reported.size() - 1) << "one line: " << reported;
    EXPECT_EQ(Mapping().size(), 2u);
}

TEST_F(LabFileTest, EachDistinctMalformedContentIsReportedOnce) {
    UseFile(kTwoPhones);
    ::testing::internal::CaptureStderr();
    // Both contents are malformed because they lack a model. The sequence is port 12, 13, then 12
    // again: three rewrites but two distinct texts, so two reports. Comparing with the previous
    // content alone would give three.
    Write("[phone 1]\nport = 12\n");
    // The lab looks at the file when it is called, so each content needs a call before the next
    // one overwrites it.
    DetectedCount();
    Write("[phone 1]\nport = 13\n");
    DetectedCount();
    Write("[phone 1]\nport = 12\n");
    DetectedCount();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 2);

    Write("[phone 1]\nmodel = C21-1(QH-103)\nport = 12\n");
    EXPECT_EQ(DetectedCount(), 1) << "a repaired file is applied";
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The problem is searched for as a part of the report, not compared with the whole of it.
struct MalformedCase {
    const char* name;
    const char* text;
    const char* problem;
};

// GoogleTest prints parameters through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const MalformedCase& malformed) { return out << malformed.name; }

class MalformedFiles : public LabFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFiles, AreRefusedWithTheirLine) {
    UseFile(kTwoPhones);
    ::testing::internal::CaptureStderr();
    Write(GetParam().text);
    // Still the two phones of the valid file: a malformed file is refused as a whole, even where
    // some of its lines are good.
    EXPECT_EQ(DetectedCount(), 2);
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 1);
    EXPECT_NE(reported.find(GetParam().problem), std::string::npos) << reported;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFiles,
    ::testing::Values(
        MalformedCase{"NoModel", "[phone 1]\nport = 3\n", "line 1: a phone section needs a model"},
        MalformedCase{"UnknownSection", "[phones 1]\n", "line 1: unknown section [phones 1]"},
        MalformedCase{"PhoneWithoutNumber", "[phone]\nmodel = x\n", "line 1: a phone section needs a number"},
        MalformedCase{"PhoneZero", "[phone 0]\nmodel = x\n", "line 1: a phone section needs a number"},
        MalformedCase{"KeyOutsideSection", "model = x\n", "line 1: a key before the first section"},
        MalformedCase{"NoEquals", "[phone 1]\nmodel x\n", "line 2: expected key = value"},
        MalformedCase{"BadPort", "[phone 1]\nmodel = x\nport = COM3\n", "line 3: port takes a number"},
        MalformedCase{"BadOutcomes", "[phone 1]\nmodel = x\nrestart = soon\n", "line 3: restart takes whole numbers"},
        MalformedCase{"TwicePhone", "[phone 1]\nmodel = x\n[phone 1]\nmodel = y\n",
                      "line 3: phone 1 is described twice"},
        MalformedCase{"OpenBracket", "[phone 1\nmodel = x\n", "line 1: a section line ends with ]"},
        MalformedCase{"UnknownCall", "[fault]\ncall = Reboot\n", "line 2: unknown call \"Reboot\""},
        MalformedCase{"FaultWithoutCall", "[fault x]\nresult = 3\n", "line 1: a fault section needs a call"},
        MalformedCase{"FaultTimes", "[fault]\ncall = OpenPort\ntimes = twice\n", "line 3: times takes once"},
        MalformedCase{"FaultKey", "[fault]\ncall = OpenPort\nport = 3\n", "line 3: unknown key \"port\""}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST_F(LabFileTest, FaultSectionsApplyAndAreUsedUp) {
    UseFile(std::string(kTwoPhones) +
            "[fault first restart]\ncall = RestartPhone\nphone = 1\nresult = 7\n"
            "[fault scan]\ncall = GetDeviceList\nresult = 9\ntimes = always\n");
    Adapter link(12);
    // The first fault has no times key, so it answers one restart with 7 and is used up; the next
    // restart succeeds. The scan fault says "always" and keeps giving 9.
    EXPECT_EQ(link.adapter->RestartPhone(), 7);
    EXPECT_EQ(link.adapter->RestartPhone(), 0);
    EXPECT_EQ(Adapter(7).adapter->RestartPhone(), 0);
    int result = 0;
    DetectedCount(&result);
    EXPECT_EQ(result, 9);
    DetectedCount(&result);
    EXPECT_EQ(result, 9);
}

TEST_F(LabFileTest, FileSyntaxAllowsCommentsQuotesCaseAndWindowsLineEnds) {
    // Covers a byte order mark, both comment signs, blanks around a header, capitals in names,
    // CRLF line ends, and a last line without any line end. Quotes keep leading, trailing and
    // doubled blanks, and "hwid =" sets an empty value.
    UseFile(
        "\xEF\xBB\xBF# a comment\r\n"
        "; another one\r\n"
        "  [Phone 4]  \r\n"
        "Model = Orvel M10i(QH-102)\r\n"
        "usb_name = \"Orvel  USB\"\r\n"
        "psn = \"  PSN with blanks  \"\r\n"
        "hwid =\r\n"
        "port=21");
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 0);
    EXPECT_EQ(DetectedCount(), 1);
    Adapter link(21);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Read(&DataAdapter::GetModelName), "Orvel M10i(QH-102)");
    EXPECT_EQ(link.Read(&DataAdapter::GetPsnNumber, kShortTextBufferSize), "  PSN with blanks  ");
    EXPECT_EQ(link.Read(&DataAdapter::GetHWID, kIdentityTextBufferSize), "");
    EXPECT_EQ(phone_lab::Phone(4).Get("usb_name"), "Orvel  USB");
}

TEST_F(LabFileTest, VanishedFileLeavesTheLabAsItWas) {
    UseFile(kTwoPhones);
    ASSERT_TRUE(rvx::platform::RemoveFile(path_));
    EXPECT_EQ(DetectedCount(), 2);
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 0);
    // The file comes back with other content and is picked up again: phone 3 replaces both earlier
    // phones, so the count goes from 2 to 1.
    Write("[phone 3]\nmodel = C21-1(QH-103)\n");
    EXPECT_EQ(DetectedCount(), 1);
}

TEST_F(LabFileTest, MissingFileFromTheStartDefinesNothing) {
    phone_lab::AddPhone(1, "C21-1(QH-103)").Attach();
    phone_lab::UseLabFile(WideToUtf8(path_));
    EXPECT_EQ(DetectedCount(), 1);
    // Once the file exists it replaces the phone added by code as well. Its own phone is
    // unplugged, so the count falls from 1 to 0.
    Write("[phone 2]\nmodel = C21-1(QH-103)\npresent = 0\n");
    EXPECT_EQ(DetectedCount(), 0);
}

TEST_F(LabFileTest, ShippedExampleIsValid) {
    // The numbers expected below come from the example file itself, so an edit to that file has to
    // be matched here.
    phone_lab::UseLabFile(WideToUtf8(rvx::platform::ModuleFolder() + L"phone_lab.example.cfg"));
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 0);
    EXPECT_EQ(DetectedCount(), 3);
    int outcome = -1;
    EXPECT_EQ(Adapter(14).adapter->GetHardwareTest(0, &outcome), 0);
    outcome = 0;
    EXPECT_EQ(DetectedCount(), 2) << "phone 4 leaves after its hardware test";
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetHWID), 5);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetHWID), 0);
    EXPECT_EQ(link.adapter->GetSelfTestResult(4, &outcome), 9);
    EXPECT_EQ(Adapter(7).adapter->RestartPhone(), 202);
}

TEST_F(LabFileTest, FlashingKeysAndACycleThatOutlivesAnEdit) {
    // The flash port reads \\.\Flash A in the file; the doubled backslashes are C++ escapes. The
    // lab keeps backslashes inside quotes as they are, since the same text is expected back.
    const std::string phone1 =
        "[phone 1]\nmodel = Orvel M10(QH-101)\nport = 12\nflash_port = \"\\\\.\\Flash A\"\n"
        "flash_device_name = Flasher\nflash_script = 0, 27, 37, 1\nflash_fail_after = 2\n"
        "flash_after_close = 2\nflash_version = 30.1\nrestart_ms = 0\nflash_appear_ms = 0\n"
        "flash_status_ms = 10\nreboot_ms = 500\nflash_listed = 1\nflash_appears = 1\n";
    UseFile(phone1);
    EXPECT_EQ(PhoneLab_LabFileReportCount(), 0);
    phone_lab::Phone phone(1);
    const std::pair<const char*, const char*> expected[] = {
        {"flash_port", "\\\\.\\Flash A"},
        {"flash_device_name", "Flasher"},
        {"flash_script", "0, 27, 37, 1"},
        {"flash_fail_after", "2"},
        {"flash_after_close", "2"},
        {"flash_version", "30.1"},
        {"flash_status_ms", "10"},
        {"reboot_ms", "500"},
        {"mode", "normal"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(phone.Get(key), value) << key;

    Adapter link(12);
    EXPECT_EQ(link.adapter->RestartPhone(), 0);
    // The restart returns before the phone reaches flashing mode, so the mode is polled.
    ASSERT_TRUE(lab_test::WaitUntil([&] { return phone.Get("mode") == "flash"; }));
    // The section of phone 1 is repeated unchanged, so the edit only adds phone 2. A phone in
    // flashing mode is not counted, hence 1 and not 2.
    Write(phone1 + "[phone 2]\nmodel = X21-0(QH-104)\nport = 7\n");
    EXPECT_EQ(DetectedCount(), 1) << "the new phone; phone 1 is still in flashing mode";
    EXPECT_EQ(phone.Get("mode"), "flash");
}

TEST_F(LabFileTest, ResetLeavesTheFile) {
    UseFile(kTwoPhones);
    phone_lab::Reset();
    EXPECT_EQ(phone_lab::LabFilePath(), "");
    Write("[phone 3]\nmodel = C21-1(QH-103)\n");
    // If the lab still followed the file, phone 3 would be counted here.
    EXPECT_EQ(DetectedCount(), 0);
}

// Without RVX_PHONE_LAB the lab looks for phone_lab.cfg beside its libraries,
// which is where the test programs are built too.
TEST(LabFileDefault, IsBesideTheLabLibraries) {
    // Being a plain TEST, this runs without the fixture's reset, after which the path would read
    // as empty instead of the default.
    if (!rvx::platform::EnvironmentVariable(L"RVX_PHONE_LAB").empty()) GTEST_SKIP() << "RVX_PHONE_LAB is set";
    EXPECT_EQ(phone_lab::LabFilePath(), WideToUtf8(rvx::platform::ModuleFolder() + L"phone_lab.cfg"));
}

}  // namespace

namespace {

// Run by its own ctest entry with RVX_PHONE_LAB set; skipped elsewhere.
TEST(LabFileEnvironment, NamesTheLabFile) {
    std::wstring path = rvx::platform::EnvironmentVariable(L"RVX_PHONE_LAB");
    if (path.empty()) GTEST_SKIP() << "RVX_PHONE_LAB is not set";
    const std::string text = "[phone 5]\nmodel = X21-0(QH-104)\n";
    // Written before this test's first call into the lab, so that the file is there when the lab
    // looks for it.
    ASSERT_TRUE(rvx::platform::WriteWholeFile(path, text.data(), text.size()));
    EXPECT_EQ(phone_lab::LabFilePath(), WideToUtf8(path));
    EXPECT_EQ(DetectedCount(), 1);
    // The path comes from the environment and not from a scratch folder, so the test removes the
    // file itself.
    rvx::platform::RemoveFile(path);
}

}  // namespace
