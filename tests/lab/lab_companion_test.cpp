// The simulated companions, driven through the lab's control API and called
// as the module calls them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "phone_lab/lab.hpp"
#include "tests/lab/module_side.h"

namespace {

using lab_test::Adapter;
using lab_test::DetectedCount;
using lab_test::Mapping;
using lab_test::PortRecord;

// The lab takes the type designator from the parentheses at the end of a model name, so a phone
// added under this name answers QH-101 to GetTypeDesignator. ModelDefaults checks this for each
// kind of model.
constexpr const char* kM10 = "Orvel M10(QH-101)";
constexpr const char* kC21 = "C21-1(QH-103)";

// Lab time per real time: restarts take their time in lab time.
constexpr double kFastLab = 100;

// The lab is one state for the whole process, reached through free functions, so tests deriving
// from this fixture start from a reset lab instead of owning one of their own.
class LabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset drops the phones but does not free a port that an adapter still holds, as
        // AHeldPortStaysHeldAcrossAReset shows. A test must therefore let its adapters go before
        // it ends, or the next test finds the port busy. Adapter does so when it leaves its scope.
        phone_lab::Reset();
        phone_lab::SetClockFactor(kFastLab);
    }

    // A phone plugged in on COM `port`.
    phone_lab::Phone Plugged(int number, const char* model, int port) {
        // The port is set before the phone is attached, so no caller sees the phone under its
        // default port, which is 11 for phone 1. The handle comes back so that a test can go on
        // setting keys on the plugged phone.
        return phone_lab::AddPhone(number, model).Set("port", port).Attach();
    }
};

TEST_F(LabTest, EmptyLabShowsNoPhone) {
    // Starting from -1 shows that the helper really wrote the call's result code. The count itself
    // is the return value, so an empty lab is a success with zero phones, not an error.
    int result = -1;
    EXPECT_EQ(DetectedCount(&result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Mapping(&result).empty());
    EXPECT_EQ(result, 0);
}

TEST_F(LabTest, ArrivalAndDepartureShowInDetectionAndMapping) {
    phone_lab::Phone phone = phone_lab::AddPhone(1, kM10).Set("port", 12);
    EXPECT_EQ(DetectedCount(), 0) << "a phone added is not plugged in yet";

    phone.Attach();
    EXPECT_EQ(DetectedCount(), 1);
    std::vector<PortRecord> mapping = Mapping();
    ASSERT_EQ(mapping.size(), 1u);
    EXPECT_EQ(mapping[0].portName, L"Orvel USB Serial Port (COM12)");
    EXPECT_EQ(mapping[0].deviceName, L"OrvelDevice1");
    // The port name is the only place in a mapping record where the port number appears, so a
    // caller has to read it back out of the text.
    EXPECT_EQ(lab_test::PortNumberOf(mapping[0].portName), 12);

    phone.Detach();
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_TRUE(Mapping().empty());
}

// Phone 2 arrives first and has the lower port, so neither the order of arrival (2, 1) nor
// ascending port numbers (7, 12) would give the expected list. Phone 3 is added but never attached
// and must appear in neither result.
TEST_F(LabTest, MappingListsEveryPresentPhoneInNumberOrder) {
    Plugged(2, kC21, 7);
    Plugged(1, kM10, 12);
    phone_lab::AddPhone(3, kM10);
    EXPECT_EQ(DetectedCount(), 2);
    std::vector<PortRecord> expected = {{L"Orvel USB Serial Port (COM12)", L"OrvelDevice1"},
                                        {L"Orvel USB Serial Port (COM7)", L"OrvelDevice2"}};
    EXPECT_EQ(Mapping(), expected);
}

TEST_F(LabTest, MappingReplacesTheListsContent) {
    Plugged(1, kM10, 12);
    lab_test::MappingList list;
    // The stale record must be gone after the call. If the lab only appended, the list would hold
    // two records, and a caller reusing its list would keep phones that have left.
    list.Add(L"stale", L"stale");
    EXPECT_EQ(GetMapingList(&list), 0);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0].deviceName, L"OrvelDevice1");
}

struct ModelCase {
    const char* model;
    // Empty for a model name that has no designator in parentheses.
    const char* typeDesignator;
    // The default for the usb_name key. A model the lab has no USB name for leaves the middle part
    // empty, which is why two spaces stand in a row in the last two cases.
    const char* usbName;
};

// Lets GoogleTest print a case by its model. Without it, a failure would show the bytes of the
// struct, which are only pointers.
std::ostream& operator<<(std::ostream& out, const ModelCase& model) { return out << model.model; }

// LabTest brings the fresh lab and WithParamInterface brings GetParam(), so the parameterized
// tests run with the same set-up as the plain ones.
class ModelDefaults : public LabTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelDefaults, PhoneIsDetectedAndIdentifiesItself) {
    const ModelCase& model = GetParam();
    phone_lab::Phone phone = Plugged(1, model.model, 12);
    EXPECT_EQ(phone.Get("usb_name"), model.usbName);
    EXPECT_EQ(DetectedCount(), 1);

    // Adapter creates the data adapter and opens the port in its constructor, keeping both
    // results. Open() only reports whether that worked, so it has to be checked before the reads
    // below mean anything.
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Read(&DataAdapter::GetModelName), model.model);
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), model.typeDesignator);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfModel, ModelDefaults,
                         ::testing::Values(ModelCase{"Orvel M10(QH-101)", "QH-101", "Orvel M10 USB"},
                                           ModelCase{"Orvel M10i(QH-102)", "QH-102", "Orvel M10i USB"},
                                           ModelCase{"C21-1(QH-103)", "QH-103", "Orvel C21-1 USB"},
                                           ModelCase{"X21-0(QH-104)", "QH-104", "Orvel X21-0 USB"},
                                           ModelCase{"Orvel Z1(QH-900)", "QH-900", "Orvel  USB"},
                                           ModelCase{"SamplePhoneModel1", "", "Orvel  USB"}));

// Detection goes by the USB name, while the mapping lists any present phone that has a mapped
// port. The two can therefore disagree, and a caller must not take the count for the length of the
// mapping.
TEST_F(LabTest, PhoneUnderAForeignUsbNameIsMappedButNotCounted) {
    Plugged(1, kM10, 12).Set("usb_name", "Other USB");
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_EQ(Mapping().size(), 1u);
}

TEST_F(LabTest, UnmappedPhoneIsCountedButHasNoPortYet) {
    // The opposite disagreement: the USB name still matches, so the phone is counted, but it has
    // no port. Creating an adapter needs no phone and succeeds; it is opening the port that fails,
    // although the phone is present.
    Plugged(1, kM10, 12).Set("mapped", 0);
    EXPECT_EQ(DetectedCount(), 1);
    EXPECT_TRUE(Mapping().empty());
    Adapter link(12);
    EXPECT_EQ(link.createResult, 0);
    EXPECT_EQ(link.openResult, PHONE_LAB_NO_PHONE);
}

// A serial device of another make: its port is mapped and opens, but it does
// not speak the phone's data link.
TEST_F(LabTest, ADeviceWithoutTheDataLinkOpensButAnswersNoRead) {
    phone_lab::Phone device = Plugged(1, kM10, 12).Set("usb_name", "Foreign Modem").Set("data_link", 0);
    EXPECT_EQ(device.Get("data_link"), "0");
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_EQ(Mapping().size(), 1u);
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    // The refusal comes from each call and not from the link, which stays open throughout. That is
    // why the reads below succeed as soon as the key is set back, with no ClosePort and OpenPort
    // between them, unlike after a departure.
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetIMEINumber), PHONE_LAB_NO_PHONE);
    int outcome = -1;
    EXPECT_EQ(link.adapter->GetSelfTestResult(0, &outcome), PHONE_LAB_NO_PHONE);
    EXPECT_EQ(link.adapter->RestartPhone(), PHONE_LAB_NO_PHONE);
    EXPECT_EQ(link.LastError(), "the device does not answer as a phone");

    device.Set("data_link", 1);
    EXPECT_EQ(link.Read(&DataAdapter::GetModelName), kM10) << "the same link answers once the key is back";
    // A newly added phone speaks the data link by default, so other tests need not set the key.
    EXPECT_EQ(phone_lab::AddPhone(2, kM10).Get("data_link"), "1");
}

TEST_F(LabTest, ExplicitPortNameIsMappedAsGiven) {
    // The given name replaces the whole generated text, including its COM number. PortNumberOf
    // would have nothing to read here, yet the port key still decides where the phone can be
    // opened.
    Plugged(1, kM10, 3).Set("port_name", "Weird port");
    ASSERT_EQ(Mapping().size(), 1u);
    EXPECT_EQ(Mapping()[0].portName, L"Weird port");
    EXPECT_TRUE(Adapter(3).Open()) << "the link still goes by the port number";
}

struct TextCase {
    const char* key;
    // A pointer to one of the DataAdapter text reads, so that a single loop can run them all
    // through Adapter::Read.
    lab_test::TextRead read;
    // The size differs per read, and a text longer than size minus one is cut, so each row names
    // the buffer that belongs to its read.
    int bufferSize;
};

TEST_F(LabTest, IdentityTextsReachTheirReads) {
    const TextCase cases[] = {
        {"model", &DataAdapter::GetModelName, kModelNameBufferSize},
        {"type_designator", &DataAdapter::GetTypeDesignator, kIdentityTextBufferSize},
        {"cpc", &DataAdapter::GetCPC, kIdentityTextBufferSize},
        {"imei", &DataAdapter::GetIMEINumber, kIdentityTextBufferSize},
        {"hwid", &DataAdapter::GetHWID, kIdentityTextBufferSize},
        {"sw_version", &DataAdapter::GetSWVersion, kShortTextBufferSize},
        {"psn", &DataAdapter::GetPsnNumber, kShortTextBufferSize},
    };
    phone_lab::Phone phone = Plugged(1, kM10, 12);
    // Each value contains its own key, so a read wired to the wrong field returns a text that
    // names the field it really came from. Equal values would hide such a mix-up.
    for (const TextCase& text : cases) phone.Set(text.key, std::string("value of ") + text.key);
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    for (const TextCase& text : cases) {
        int result = -1;
        EXPECT_EQ(link.Read(text.read, text.bufferSize, &result), std::string("value of ") + text.key) << text.key;
        EXPECT_EQ(result, 0) << text.key;
    }
}

TEST_F(LabTest, DefaultIdentityDiffersPerPhone) {
    Plugged(1, kM10, 12);
    Plugged(2, kM10, 13);
    Adapter first(12);
    Adapter second(13);
    EXPECT_NE(first.Read(&DataAdapter::GetIMEINumber, 256), second.Read(&DataAdapter::GetIMEINumber, 256));
    // Without an imei set, the lab makes up a number of 15 characters, the length of a real IMEI,
    // and it differs from phone to phone.
    EXPECT_EQ(first.Read(&DataAdapter::GetIMEINumber, 256).size(), 15u);
    EXPECT_EQ(first.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), "10.1.1");
}

TEST_F(LabTest, TextsComeInTheAnsiCodePage) {
    // The control API takes UTF-8, where é is the two bytes C3 A9. The adapter hands out the
    // single byte E9, as in Windows code page 1252, and the mapping gives the wide character
    // U+00E9. One character thus has three forms, depending on where it is read.
    Plugged(1, kM10, 12).Set("model", "Orvel \xC3\xA9").Set("device_name", "Dev\xC3\xA9");
    Adapter link(12);
    EXPECT_EQ(link.Read(&DataAdapter::GetModelName), "Orvel \xE9");
    EXPECT_EQ(Mapping()[0].deviceName, L"Dev\u00E9");
}

TEST_F(LabTest, LongTextIsCutToTheBuffer) {
    // 80 characters do not fit, so the read keeps the first kShortTextBufferSize - 1 and ends them
    // with a zero. The result is still 0, so a caller cannot tell from it that the text was cut.
    Plugged(1, kM10, 12).Set("psn", std::string(80, '7'));
    Adapter link(12);
    int result = -1;
    EXPECT_EQ(link.Read(&DataAdapter::GetPsnNumber, kShortTextBufferSize, &result),
              std::string(kShortTextBufferSize - 1, '7'));
    EXPECT_EQ(result, 0);
}

TEST_F(LabTest, OpenPortFailsWithoutAPhoneOnThePort) {
    Plugged(1, kM10, 12);
    {
        // The inner block ends the adapter's life before the last check: the count of live
        // adapters goes from 1 to 0 only because Adapter releases its instance on leaving, even
        // though the port never opened.
        Adapter link(13);
        EXPECT_EQ(link.createResult, 0);
        EXPECT_EQ(link.openResult, PHONE_LAB_NO_PHONE);
        // PHONE_LAB_NOT_OPEN means that this adapter has no open port. An adapter that had opened
        // and then lost its phone answers PHONE_LAB_NO_PHONE instead.
        EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NOT_OPEN);
        EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1);
    }
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
}

TEST_F(LabTest, ReadsBeforeOpenPortFail) {
    Plugged(1, kM10, 12);
    // The helper would open the port at once, so this test calls the exported functions itself to
    // get an adapter that was created but not opened. It then has to release it itself, and the
    // release also sets the pointer to null.
    DataAdapter* adapter = nullptr;
    ASSERT_EQ(CreateDataAdapter(&adapter, 12), 0);
    char name[kModelNameBufferSize] = {};
    EXPECT_EQ(adapter->GetModelName(name, sizeof name), PHONE_LAB_NOT_OPEN);
    EXPECT_EQ(ReleaseDataAdapter(&adapter), 0);
    EXPECT_EQ(adapter, nullptr);
}

TEST_F(LabTest, DepartureBreaksTheLinkUntilThePortIsOpenedAgain) {
    phone_lab::Phone phone = Plugged(1, kM10, 12);
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), 0);

    phone.Detach();
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    EXPECT_EQ(link.adapter->RestartPhone(), PHONE_LAB_NO_PHONE);
    // The phone is back on the same port, but the link belongs to its earlier stay. Only closing
    // and opening again ties the adapter to the phone as it is now, and ClosePort still answers 0
    // on the lost link.
    phone.Attach();
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE) << "an old link stays lost";

    EXPECT_EQ(link.adapter->ClosePort(), 0);
    EXPECT_EQ(link.adapter->OpenPort(12, "USB 66"), 0);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), 0);
}

// A data port is exclusive, as a Windows serial port is: a second adapter is
// refused it until the holder closes or releases it, whatever its phone did.
struct PortHoldCase {
    const char* name;
    // Runs after the holder has opened the port and before the second adapter tries it, so it
    // decides whether the port is still held at that moment.
    std::function<void(Adapter& holder, phone_lab::Phone& phone)> step;
    // What the second adapter's OpenPort must answer after the step: busy or OK.
    int secondOpenResult;
};

std::ostream& operator<<(std::ostream& out, const PortHoldCase& c) { return out << c.name; }

class PortHoldTest : public LabTest, public ::testing::WithParamInterface<PortHoldCase> {};

TEST_P(PortHoldTest, ASecondAdapterOpensThePortOnlyOnceTheHolderLetsGo) {
    phone_lab::Phone phone = Plugged(1, kM10, 12);
    Adapter holder(12, "USB 65");
    ASSERT_TRUE(holder.Open());
    GetParam().step(holder, phone);
    Adapter second(12, "USB 66");
    EXPECT_EQ(second.openResult, GetParam().secondOpenResult);
    // The expected result picks the checks: a refused adapter must have changed nothing, and an
    // accepted one must really work.
    if (second.openResult == PHONE_LAB_BUSY) {
        // Tests for "not USB 66" instead of for the holder's own name, so that it says nothing
        // about what the phone shows after it left and came back.
        EXPECT_NE(phone.Get("connection"), "USB 66") << "a refused adapter links nothing";
        EXPECT_EQ(second.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NOT_OPEN);
    } else {
        EXPECT_EQ(second.ReadResult(&DataAdapter::GetModelName), 0);
        EXPECT_EQ(phone.Get("connection"), "USB 66");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortHoldTest,
    ::testing::Values(
        PortHoldCase{"HolderOpen", [](Adapter&, phone_lab::Phone&) {}, PHONE_LAB_BUSY},
        PortHoldCase{"HolderReopensItsOwnPort",
                     [](Adapter& holder, phone_lab::Phone&) { EXPECT_EQ(holder.adapter->OpenPort(12, "USB 65"), 0); },
                     PHONE_LAB_BUSY},
        PortHoldCase{"PhoneLeftAndCameBack",
                     [](Adapter&, phone_lab::Phone& phone) {
                         // Leaving breaks the holder's link but not its hold on the port. The
                         // second adapter must still be refused, because the hold belongs to the
                         // adapter and not to the phone.
                         phone.Detach();
                         phone.Attach();
                     },
                     PHONE_LAB_BUSY},
        PortHoldCase{"HolderClosed",
                     [](Adapter& holder, phone_lab::Phone&) { EXPECT_EQ(holder.adapter->ClosePort(), 0); },
                     PHONE_LAB_OK},
        PortHoldCase{"HolderReleased",
                     [](Adapter& holder, phone_lab::Phone&) { EXPECT_EQ(ReleaseDataAdapter(&holder.adapter), 0); },
                     PHONE_LAB_OK}),
    [](const ::testing::TestParamInfo<PortHoldCase>& info) { return std::string(info.param.name); });

TEST_F(LabTest, AHeldPortStaysHeldAcrossAReset) {
    Plugged(1, kM10, 12);
    Adapter holder(12);
    ASSERT_TRUE(holder.Open());
    phone_lab::Reset();
    // Reset took the phone away, so it is plugged in again. Otherwise the next open would fail for
    // want of a phone and would say nothing about the hold.
    Plugged(1, kM10, 12);
    // The temporary adapter lives only until the end of this statement, so it cannot itself keep
    // the port from the later attempts.
    EXPECT_EQ(Adapter(12).openResult, PHONE_LAB_BUSY);
    EXPECT_EQ(Adapter(13).openResult, PHONE_LAB_NO_PHONE) << "a port with no phone is not there to be busy";
    holder.adapter->ClosePort();
    EXPECT_TRUE(Adapter(12).Open());
}

TEST_F(LabTest, OpenAdapterRecordsItsConnection) {
    phone_lab::Phone phone = Plugged(1, kM10, 12);
    EXPECT_EQ(phone.Get("connection"), "");
    Adapter link(12, "USB 67");
    // The connection is the second argument of OpenPort, kept on the phone while the link is open.
    // It can only be read: setting the key through the control API is refused, as
    // ControlApiRefusesBadInput shows.
    EXPECT_EQ(phone.Get("connection"), "USB 67");
    link.adapter->ClosePort();
    EXPECT_EQ(phone.Get("connection"), "");
}

TEST_F(LabTest, SelfTestOutcomesGoByIndex) {
    Plugged(1, kC21, 12).Set("self_test.4", 9);
    Adapter link(12);
    for (int index = 0; index < 7; ++index) {
        int outcome = -1;
        // The call gives the outcome twice, as its return value and through the pointer. A failed
        // self-test thus looks like a failed call: here index 4 gives 9 in both places, and the
        // other indexes keep their default 0.
        int expected = index == 4 ? 9 : 0;
        EXPECT_EQ(link.adapter->GetSelfTestResult(index, &outcome), expected) << index;
        EXPECT_EQ(outcome, expected) << index;
    }
}

TEST_F(LabTest, HardwareTestFindsAHeadsetFirstThenWorks) {
    // A key with an index holds a list of outcomes for that test alone. Calls on test 1 take 11,
    // then 0, then 0 again, while tests 0 and 2 keep their default 0.
    Plugged(1, kC21, 12).Set("hardware_test.1", "11, 0");
    Adapter link(12);
    int outcome = -1;
    EXPECT_EQ(link.adapter->GetHardwareTest(1, &outcome), 11);
    EXPECT_EQ(link.adapter->GetHardwareTest(1, &outcome), 0);
    EXPECT_EQ(link.adapter->GetHardwareTest(1, &outcome), 0) << "the last outcome repeats";
    EXPECT_EQ(link.adapter->GetHardwareTest(0, &outcome), 0);
    EXPECT_EQ(link.adapter->GetHardwareTest(2, &outcome), 0);
}

// A phone pulled out mid-test: the call it was scripted to leave after
// still gets its answer, the next one finds no phone.
TEST_F(LabTest, APhoneLeavesAfterTheCallItIsScriptedFor) {
    // Only the named call triggers the departure. The psn read below leaves the phone in place,
    // and the first GetHardwareTest returns its 11 before the phone goes.
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("hardware_test.0", "11").Set("leave_after", "GetHardwareTest");
    Adapter link(12);
    char psn[50] = {};
    EXPECT_EQ(link.adapter->GetPsnNumber(psn, sizeof psn), 0) << "another call: the phone stays";
    EXPECT_EQ(DetectedCount(), 1);
    int outcome = -1;
    EXPECT_EQ(link.adapter->GetHardwareTest(0, &outcome), 11);
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_EQ(link.adapter->GetHardwareTest(0, &outcome), PHONE_LAB_NO_PHONE);
    // The script is used up once the phone has left, so attaching the phone again does not make it
    // leave a second time unless the key is set anew.
    EXPECT_EQ(phone.Get("leave_after"), "");
    EXPECT_EQ(phone.Get("present"), "0");
    EXPECT_THROW(phone.Set("leave_after", "NoSuchCall"), std::runtime_error);
    phone.Set("leave_after", "GetPsnNumber").Attach();
    // Without this close, the next adapter would be refused as busy, since a departed phone does
    // not free the port.
    EXPECT_EQ(link.adapter->ClosePort(), 0) << "the lost link still holds the port";
    Adapter again(12);
    EXPECT_EQ(again.adapter->GetPsnNumber(psn, sizeof psn), 0);
    EXPECT_EQ(DetectedCount(), 0);
}

// A designator that reads one way and then another: the first read answers
// the designator, every later one the next.
TEST_F(LabTest, ATypeDesignatorChangesOnceItWasRead) {
    // Only a read of the designator moves the phone on to the next one, so the CPC read comes
    // first to show that other reads do not. After the first designator read, the waiting text
    // becomes the current one and this key reads empty.
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("next_type_designator", "../evil/QH-103");
    Adapter link(12);
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Read(&DataAdapter::GetCPC, kIdentityTextBufferSize), "059A001") << "another read changes nothing";
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "QH-103");
    EXPECT_EQ(phone.Get("next_type_designator"), "");
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "../evil/QH-103");
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "../evil/QH-103");
    EXPECT_EQ(phone.Get("type_designator"), "../evil/QH-103");
}

// A text list: each read takes the next text, the last repeats; setting it
// starts again, and next_type_designator sets the designator's whole list.
TEST_F(LabTest, AnIdentityFieldReadsItsTextsInTurn) {
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("imei", "111 | 222|333");
    Adapter link(12);
    auto imei = [&] { return link.Read(&DataAdapter::GetIMEINumber, kIdentityTextBufferSize); };
    // Get gives the whole list with one space on each side of every bar, however it was written.
    // The reads return the texts without those spaces.
    EXPECT_EQ(phone.Get("imei"), "111 | 222 | 333");
    EXPECT_EQ(imei(), "111");
    EXPECT_EQ(imei(), "222");
    EXPECT_EQ(imei(), "333");
    EXPECT_EQ(imei(), "333");
    // The last list had reached its end and was repeating 333. Setting the key puts the reading
    // position back to the start, so the next read is 111 and not 222.
    phone.Set("imei", "111 | 222");
    EXPECT_EQ(imei(), "111");
    phone.Set("imei", " 444 ");
    EXPECT_EQ(imei(), " 444 ") << "one text without a bar stays as given";
    // The current designator stays at the head of the new list, which makes it QH-103, QH-104,
    // QH-105. The old one is therefore still read once before the new ones follow.
    phone.Set("next_type_designator", "QH-104 | QH-105");
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "QH-103");
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "QH-104");
    EXPECT_EQ(link.Read(&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize), "QH-105");
}

// Raw bytes are handed out as given, cut to the buffer; an unterminated call
// fills the buffer as strncpy does, with no terminating zero when the text
// fills it.
TEST_F(LabTest, RawAndUnterminatedTextsReachTheBufferAsGiven) {
    // The value is hex bytes parted by spaces. Lower case is accepted, but Get returns it in upper
    // case.
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("raw.sw_version", "31 2E ff 81 00 41").Set("psn", "PSN123");
    EXPECT_EQ(phone.Get("raw.sw_version"), "31 2E FF 81 00 41");
    Adapter link(12);
    std::vector<char> buffer(8, 'x');
    EXPECT_EQ(link.adapter->GetSWVersion(buffer.data(), 8), 0);
    // The length is passed because the text contains a zero byte, at which a plain C string would
    // end. The six given bytes are followed by a terminating zero, seven in all. In the literal,
    // the escape \0 ends before the A, which is not an octal digit.
    EXPECT_EQ(std::string(buffer.data(), 7), std::string("1.\xFF\x81\0A\0", 7));
    phone.Set("unterminated", "GetPsnNumber");
    std::fill(buffer.begin(), buffer.end(), 'x');
    EXPECT_EQ(link.adapter->GetPsnNumber(buffer.data(), 4), 0);
    // The buffer was filled with x and only four bytes were offered, so the fifth must still be x.
    // Comparing five bytes shows both that no zero was written and that nothing went past the
    // given size.
    EXPECT_EQ(std::string(buffer.data(), 5), "PSN1x") << "four bytes written, none of them zero";
    std::fill(buffer.begin(), buffer.end(), 'x');
    EXPECT_EQ(link.adapter->GetPsnNumber(buffer.data(), 8), 0);
    EXPECT_EQ(std::string(buffer.data(), 8), std::string("PSN123\0\0", 8)) << "a shorter text is zero-padded";
    // An empty value takes the raw bytes away, and the field answers its ordinary text again.
    phone.Set("raw.sw_version", "");
    EXPECT_EQ(phone.Get("raw.sw_version"), "");
    EXPECT_EQ(link.Read(&DataAdapter::GetSWVersion, kShortTextBufferSize), "10.1.1");
}

TEST_F(LabTest, TheNewKeysRefuseBadValues) {
    phone_lab::Phone phone = Plugged(1, kC21, 12);
    // Each row breaks one rule: a lone hex digit, a letter that is no hex digit, a raw key for a
    // field that has none, a call that returns no text, an unknown call, calls that cannot hang, a
    // negative time, a port past 65535 and a port that is no number.
    for (auto [key, value] : std::vector<std::pair<const char*, const char*>>{{"raw.sw_version", "4"},
                                                                              {"raw.sw_version", "4G"},
                                                                              {"raw.restart_error", "41"},
                                                                              {"unterminated", "GetSelfTestResult"},
                                                                              {"unterminated", "nonsense"},
                                                                              {"hang", "GetDeviceList"},
                                                                              {"hang", "OpenPort"},
                                                                              {"hang_ms", "-1"},
                                                                              {"port_after_flash", "65536"},
                                                                              {"port_after_flash", "x"}}) {
        // Uses the C function because it returns a code. Phone::Set throws on a refused value,
        // which would end the test at the first row.
        EXPECT_NE(PhoneLab_SetField(1, key, value), 0) << key << " = " << value;
    }
    EXPECT_EQ(phone.Get("port_after_flash"), "");
    EXPECT_EQ(phone.Set("port_after_flash", "30").Get("port_after_flash"), "30");
    EXPECT_EQ(phone.Set("port_after_flash", "").Get("port_after_flash"), "");
}

// A hanging call holds up no other call; it answers when the phone leaves
// (3), or after hang_ms as usual; either way only once.
TEST_F(LabTest, AHangingCallAnswersWhenThePhoneLeavesOrAtItsBound) {
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("hang", "GetIMEINumber");
    Plugged(2, kM10, 13);
    Adapter hanging(12), other(13);
    std::atomic<int> result{-1};
    // The call has to run on its own thread, since it returns only when the phone leaves. The
    // result starts at -1, so an early return would show. The loop below waits until the call is
    // counted, which happens as it begins, so the checks that follow run while it hangs.
    std::thread call([&] { result = hanging.ReadResult(&DataAdapter::GetIMEINumber, kIdentityTextBufferSize); });
    while (phone_lab::CallCount("GetIMEINumber") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(other.ReadResult(&DataAdapter::GetIMEINumber, kIdentityTextBufferSize), 0);
    // The key is cleared as soon as a call has begun to hang, so later calls of the same kind
    // answer at once.
    EXPECT_EQ(phone.Get("hang"), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result, -1) << "no bound: it waits for the phone";
    phone.Detach();
    call.join();
    EXPECT_EQ(result, PHONE_LAB_NO_PHONE);

    phone.Attach().Set("hang", "GetHardwareTest").Set("hang_ms", 100000);
    // Leaving broke the first link for good, so the adapter opens the port again before the second
    // part. It still holds the port itself, which is why this is not refused as busy.
    ASSERT_EQ(hanging.adapter->OpenPort(12, "USB 65"), 0);
    int outcome = -1;
    EXPECT_EQ(hanging.adapter->GetHardwareTest(1, &outcome), 0) << "100 s of lab time are 1 s here";
    // The hang was used up by the call before, so this one answers without waiting.
    EXPECT_EQ(hanging.adapter->GetHardwareTest(1, &outcome), 0);
}

// A device test that takes its time holds up no other call.
TEST_F(LabTest, AHardwareTestTakesItsTimeWithoutHoldingTheLab) {
    Plugged(1, kC21, 12).Set("hardware_test_ms", 100000);
    Plugged(2, kM10, 13);
    Adapter slow(12), other(13);
    std::atomic<bool> answered{false};
    std::thread test([&] {
        int outcome = -1;
        slow.adapter->GetHardwareTest(0, &outcome);
        answered = true;
    });
    // Gives the thread time to enter the test. The test lasts 100000 ms of lab time, which is 1000
    // ms here, so 50 ms leaves ample room to check the other phone while it still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char psn[50] = {};
    EXPECT_EQ(other.adapter->GetPsnNumber(psn, sizeof psn), 0);
    EXPECT_FALSE(answered) << "100 s of lab time are 1 s here";
    test.join();
    EXPECT_TRUE(answered);
}

// The phone leaves once it answered, so while a long device test runs it is
// still there.
TEST_F(LabTest, APhoneScriptedToLeaveAfterALongTestStaysUntilItAnswered) {
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("hardware_test_ms", 100000).Set("leave_after", "GetHardwareTest");
    Adapter link(12);
    std::atomic<bool> answered{false};
    std::atomic<int> result{-1};
    std::thread test([&] {
        int outcome = -1;
        result = link.adapter->GetHardwareTest(0, &outcome);
        answered = true;
    });
    while (phone_lab::CallCount("GetHardwareTest") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above has seen the call begin, and a phone that left at that point would already be
    // missing here. Presence is checked while the call is still running, then again after it has
    // answered.
    EXPECT_EQ(DetectedCount(), 1) << "the phone left when the call began";
    EXPECT_EQ(phone.Get("present"), "1");
    EXPECT_FALSE(answered) << "100 s of lab time are 1 s here";
    test.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(DetectedCount(), 0);
    EXPECT_EQ(phone.Get("present"), "0");
    EXPECT_EQ(phone.Get("leave_after"), "");
}

TEST_F(LabTest, SettingAnOutcomeStartsItsListAgain) {
    phone_lab::Phone phone = Plugged(1, kC21, 12).Set("hardware_test.2", "11, 3");
    Adapter link(12);
    int outcome = -1;
    EXPECT_EQ(link.adapter->GetHardwareTest(2, &outcome), 11);
    // The first 11 was already taken, so without a restart of the list the next outcome would be
    // 3. Setting the same text again makes 11 come once more, and Get shows the full list and not
    // what is left of it.
    phone.Set("hardware_test.2", "11, 3");
    EXPECT_EQ(link.adapter->GetHardwareTest(2, &outcome), 11);
    EXPECT_EQ(link.adapter->GetHardwareTest(2, &outcome), 3);
    EXPECT_EQ(phone.Get("hardware_test.2"), "11, 3");
}

struct RestartCase {
    // The outcome list for the restart key, also used as the printed name of the case.
    const char* outcomes;
    int result;
    // Empty for the successful restart, even though the phone has a restart_error set: the text is
    // handed out only when the restart fails.
    const char* lastError;
};

std::ostream& operator<<(std::ostream& out, const RestartCase& restart) { return out << restart.outcomes; }

class RestartOutcomes : public LabTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartOutcomes, RestartAnswersAndExplainsFailure) {
    Plugged(1, kM10, 12).Set("restart", GetParam().outcomes).Set("restart_error", "Phone refused to restart");
    Adapter link(12);
    EXPECT_EQ(link.adapter->RestartPhone(), GetParam().result);
    EXPECT_EQ(link.LastError(), GetParam().lastError);
}

INSTANTIATE_TEST_SUITE_P(ZeroTimeOutAndFailure, RestartOutcomes,
                         ::testing::Values(RestartCase{"0", 0, ""}, RestartCase{"202", 202, "Phone refused to restart"},
                                           RestartCase{"101", 101, "Phone refused to restart"}));

TEST_F(LabTest, RestartFailingOnceThenWorking) {
    Plugged(1, kM10, 12).Set("restart", "101, 0");
    Adapter link(12);
    EXPECT_EQ(link.adapter->RestartPhone(), 101);
    EXPECT_EQ(link.adapter->RestartPhone(), 0);
    // The successful restart also empties the error text that the failure before it had left.
    EXPECT_EQ(link.LastError(), "");
    // The first outcome, 101, left the phone in place, so it could be asked again. The 0 sends it
    // away to restart, and this call follows at once, before the phone is back.
    EXPECT_EQ(link.adapter->RestartPhone(), PHONE_LAB_NO_PHONE) << "restarted, the phone is away";
}

// ---- faults ---------------------------------------------------------------------

// Phone 1 on COM12 with an adapter open, as the listener leaves it.
struct Rig {
    // Members are built in the order they are declared, so the phone must stay declared before the
    // link. The other way round, the adapter would try to open COM12 before a phone is there.
    Rig() : phone(phone_lab::AddPhone(1, kM10).Set("port", 12).Attach()), link(12) {}
    phone_lab::Phone phone;
    Adapter link;
};

struct FaultCase {
    // The name given to InjectFault, which also becomes the last part of the test's name.
    // GoogleTest allows only letters, digits and underscores there.
    const char* call;
    // Makes the call once and returns its result code. Anything it creates on the way it must
    // release itself, because one test counts the live adapters afterwards.
    std::function<int(Rig&)> run;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& fault) { return out << fault.call; }

int ReadWith(Rig& rig, lab_test::TextRead read) { return rig.link.ReadResult(read, kIdentityTextBufferSize); }

// Each row must answer 0 on a fresh Rig when no fault applies. The tests make at most one
// unfaulted call per Rig, which RestartPhone depends on: once it has succeeded the phone is away,
// and a second call would fail by itself.
const FaultCase kFaultCases[] = {
    {"CreateDataAdapter",
     [](Rig&) {
         DataAdapter* adapter = nullptr;
         int result = CreateDataAdapter(&adapter, 12);
         // A faulted creation leaves the pointer null, and there is nothing to release then.
         if (adapter) ReleaseDataAdapter(&adapter);
         return result;
     }},
    {"OpenPort", [](Rig& rig) { return rig.link.adapter->OpenPort(12, "USB 65"); }},
    {"ClosePort", [](Rig& rig) { return rig.link.adapter->ClosePort(); }},
    {"GetModelName", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetModelName); }},
    {"GetTypeDesignator", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetTypeDesignator); }},
    {"GetCPC", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetCPC); }},
    {"GetIMEINumber", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetIMEINumber); }},
    {"GetHWID", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetHWID); }},
    {"GetSWVersion", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetSWVersion); }},
    {"GetPsnNumber", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetPsnNumber); }},
    {"GetSelfTestResult",
     [](Rig& rig) {
         int outcome = 0;
         return rig.link.adapter->GetSelfTestResult(3, &outcome);
     }},
    {"GetHardwareTest",
     [](Rig& rig) {
         int outcome = 0;
         return rig.link.adapter->GetHardwareTest(1, &outcome);
     }},
    {"RestartPhone", [](Rig& rig) { return rig.link.adapter->RestartPhone(); }},
    {"GetLastErrorText", [](Rig& rig) { return ReadWith(rig, &DataAdapter::GetLastErrorText); }},
    {"GetDeviceList",
     [](Rig&) {
         int result = -1;
         DetectedCount(&result);
         return result;
     }},
    {"GetMapingList",
     [](Rig&) {
         int result = -1;
         Mapping(&result);
         return result;
     }},
    {"ReleaseDataAdapter",
     [](Rig&) {
         DataAdapter* adapter = nullptr;
         CreateDataAdapter(&adapter, 12);
         // Only the release is judged here, so the result of the creation is not looked at. The
         // fault is set for the release and leaves the creation before it alone.
         return ReleaseDataAdapter(&adapter);
     }},
};

// Can only come from an injected fault here, since the rows answer 0 when left alone.
constexpr int kFaultResult = 77;

class InjectedFaults : public LabTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaults, OnceFailsTheNextCallOnly) {
    Rig rig;
    // The rig opens its link before the fault is set. In the other order, a fault on
    // CreateDataAdapter or OpenPort would strike the rig itself and be used up before the row
    // runs.
    ASSERT_TRUE(rig.link.Open());
    phone_lab::InjectFault(GetParam().call, kFaultResult, PHONE_LAB_ONCE);
    EXPECT_EQ(GetParam().run(rig), kFaultResult);
    EXPECT_EQ(GetParam().run(rig), 0);
    // The one adapter left is the rig's own. For the ReleaseDataAdapter row this means that a
    // faulted release still ends the instance although it returns 77; otherwise the count would be
    // 2.
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1) << "a failing call leaks no instance";
}

TEST_P(InjectedFaults, AlwaysFailsEveryCallUntilCleared) {
    Rig rig;
    ASSERT_TRUE(rig.link.Open());
    phone_lab::InjectFault(GetParam().call, kFaultResult, PHONE_LAB_ALWAYS);
    EXPECT_EQ(GetParam().run(rig), kFaultResult);
    EXPECT_EQ(GetParam().run(rig), kFaultResult);
    // Needed because a fault set with PHONE_LAB_ALWAYS is not used up by being hit. The call after
    // it must work on the same link, so the failures have broken nothing.
    EXPECT_EQ(PhoneLab_ClearFaults(), 0);
    EXPECT_EQ(GetParam().run(rig), 0);
}

TEST_P(InjectedFaults, FaultForAnotherPhoneDoesNotApply) {
    Rig rig;
    ASSERT_TRUE(rig.link.Open());
    // Phone 2 is added but not plugged in, so calls on the rig's link concern phone 1. Calls bound
    // to no phone, such as GetDeviceList, must not match a fault for phone 2 either.
    phone_lab::AddPhone(2, kM10);
    phone_lab::InjectFault(GetParam().call, kFaultResult, PHONE_LAB_ALWAYS, 2);
    EXPECT_EQ(GetParam().run(rig), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, InjectedFaults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.call; });

TEST_F(LabTest, FaultForOnePhoneFailsOnlyItsCalls) {
    Plugged(1, kM10, 12);
    Plugged(2, kM10, 13);
    // The arguments are the call, the result, how often it fails and the phone. Left out, the last
    // two mean one failure on whichever phone is called.
    phone_lab::InjectFault("GetIMEINumber", 5, PHONE_LAB_ALWAYS, 2);
    Adapter first(12);
    Adapter second(13);
    EXPECT_EQ(first.ReadResult(&DataAdapter::GetIMEINumber, 256), 0);
    EXPECT_EQ(second.ReadResult(&DataAdapter::GetIMEINumber, 256), 5);
    EXPECT_EQ(second.LastError(), "injected fault in GetIMEINumber");
}

// The text a faulted GetLastErrorText would have given is still there after it.
TEST_F(LabTest, FaultedLastErrorTextKeepsTheText) {
    Plugged(1, kM10, 12).Set("restart", "101").Set("restart_error", "Phone refused to restart");
    Adapter link(12);
    ASSERT_EQ(link.adapter->RestartPhone(), 101);
    // The fault lasts for one call, so LastError() below reaches the real function again. A text
    // cleared by the faulted call would come back empty there.
    phone_lab::InjectFault("GetLastErrorText", 5);
    char text[64] = "";
    EXPECT_EQ(link.adapter->GetLastErrorText(text, sizeof text), 5);
    EXPECT_EQ(link.LastError(), "Phone refused to restart");
}

// An adapter is not linked to a phone when it is created, so the lab finds the phone for the fault
// by the port given: 13 belongs to phone 2, 12 does not.
TEST_F(LabTest, FaultOnAdapterCreationGoesByThePhoneOnThePort) {
    Plugged(1, kM10, 12);
    Plugged(2, kM10, 13);
    phone_lab::InjectFault("CreateDataAdapter", 8, PHONE_LAB_ALWAYS, 2);
    EXPECT_EQ(Adapter(12).createResult, 0);
    Adapter refused(13);
    EXPECT_EQ(refused.createResult, 8);
    EXPECT_EQ(refused.adapter, nullptr);
}

TEST_F(LabTest, FaultWithACountFailsThatManyCalls) {
    Plugged(1, kM10, 12);
    // The third argument is a plain number of failures here. Each temporary adapter opens its port
    // once, so two of them are hit and the third gets through.
    phone_lab::InjectFault("OpenPort", 4, 2);
    EXPECT_EQ(Adapter(12).openResult, 4);
    EXPECT_EQ(Adapter(12).openResult, 4);
    EXPECT_EQ(Adapter(12).openResult, 0);
}

TEST_F(LabTest, FaultedCallsLeaveTheirOutputsAlone) {
    Plugged(1, kM10, 12);
    Adapter link(12);
    phone_lab::InjectFault("GetModelName", 6);
    // The outputs start with values that the lab would never write, so any write by a faulted call
    // shows. The same goes for the kept record and for the count of 42 below.
    char name[kModelNameBufferSize] = "untouched";
    EXPECT_EQ(link.adapter->GetModelName(name, sizeof name), 6);
    EXPECT_STREQ(name, "untouched");

    phone_lab::InjectFault("GetMapingList", 6);
    lab_test::MappingList list;
    list.Add(L"kept", L"kept");
    EXPECT_EQ(GetMapingList(&list), 6);
    EXPECT_EQ(list.records.size(), 1u);

    phone_lab::InjectFault("GetDeviceList", 6);
    PhoneDetect* detect = CreatePhoneDetect();
    ASSERT_NE(detect, nullptr);
    lab_test::UsbNames names;
    int count = 42;
    EXPECT_EQ(detect->GetDeviceList(names.Pointers(), &count, nullptr, 0), 6);
    EXPECT_EQ(count, 42);
    ReleasePhoneDetect(detect);
}

TEST_F(LabTest, FaultOnCreatePhoneDetectGivesNoInstance) {
    // This call returns a pointer and has no result code, so the injected 1 is seen by no one and
    // the fault appears as a null pointer.
    phone_lab::InjectFault("CreatePhoneDetect", 1);
    EXPECT_EQ(CreatePhoneDetect(), nullptr);
    PhoneDetect* detect = CreatePhoneDetect();
    EXPECT_NE(detect, nullptr);
    ReleasePhoneDetect(detect);
}

// ---- counters ---------------------------------------------------------------------

TEST_F(LabTest, CallsAreCountedPerCallAndPerPhone) {
    Plugged(1, kM10, 12);
    Plugged(2, kM10, 13);
    EXPECT_EQ(phone_lab::CallCount("GetDeviceList"), 0);
    {
        Adapter first(12);
        Adapter second(13);
        first.Read(&DataAdapter::GetModelName);
        first.Read(&DataAdapter::GetModelName);
        second.Read(&DataAdapter::GetModelName);
    }
    // The temporary is created, fails to open and is released within this statement. It therefore
    // brings the creations, opens and releases to three each below, but adds nothing to the model
    // name reads.
    Adapter(14);  // no phone there: counted for no phone
    Mapping();

    EXPECT_EQ(phone_lab::CallCount("GetModelName"), 3);
    EXPECT_EQ(phone_lab::CallCount("GetModelName", 1), 2);
    EXPECT_EQ(phone_lab::CallCount("GetModelName", 2), 1);
    EXPECT_EQ(phone_lab::CallCount("CreateDataAdapter"), 3);
    EXPECT_EQ(phone_lab::CallCount("OpenPort"), 3);
    EXPECT_EQ(phone_lab::CallCount("ReleaseDataAdapter"), 3);
    EXPECT_EQ(phone_lab::CallCount("GetMapingList"), 1);
    // Stays at 0 because the test never asks for detection: Mapping() uses neither GetDeviceList
    // nor a PhoneDetect.
    EXPECT_EQ(phone_lab::CallCount("GetDeviceList"), 0);
    EXPECT_EQ(phone_lab::CallCount("CreatePhoneDetect"), 0);

    EXPECT_EQ(PhoneLab_ResetCounters(), 0);
    EXPECT_EQ(phone_lab::CallCount("GetModelName"), 0);
}

TEST_F(LabTest, FailedAndFaultedCallsAreCounted) {
    phone_lab::InjectFault("GetDeviceList", 3);
    DetectedCount();
    DetectedCount();
    EXPECT_EQ(phone_lab::CallCount("GetDeviceList"), 2);
    // DetectedCount() makes and releases a detector of its own each time. Two releases show that
    // it does so even when its GetDeviceList fails.
    EXPECT_EQ(phone_lab::CallCount("CreatePhoneDetect"), 2);
    EXPECT_EQ(phone_lab::CallCount("ReleasePhoneDetect"), 2);
    // An unknown name gives -1, which cannot be mistaken for a known call that was made 0 times.
    EXPECT_EQ(PhoneLab_CallCount("NoSuchCall", PHONE_LAB_ANY_PHONE), -1);
}

// ---- bad input ----------------------------------------------------------------------

TEST_F(LabTest, ControlApiRefusesBadInput) {
    phone_lab::AddPhone(1, kM10);
    // Too small for the model name. The control API refuses such a buffer, whereas the adapter's
    // text reads cut the text and answer 0.
    char small[4] = {};
    // The calls run while the table is being built, in the order of its rows, and the loop
    // afterwards only compares. Rows may therefore rely on the phone added above, but not on a
    // check having passed.
    struct {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"phone 0", PhoneLab_AddPhone(0, kM10), PHONE_LAB_BAD_ARGUMENT},
        {"no model", PhoneLab_AddPhone(2, nullptr), PHONE_LAB_BAD_ARGUMENT},
        {"unknown phone", PhoneLab_Attach(9), PHONE_LAB_UNKNOWN_PHONE},
        {"unknown phone field", PhoneLab_SetField(9, "imei", "1"), PHONE_LAB_UNKNOWN_PHONE},
        {"unknown key", PhoneLab_SetField(1, "imel", "1"), PHONE_LAB_BAD_ARGUMENT},
        {"port text", PhoneLab_SetField(1, "port", "twelve"), PHONE_LAB_BAD_ARGUMENT},
        {"port range", PhoneLab_SetField(1, "port", "70000"), PHONE_LAB_BAD_ARGUMENT},
        {"present 2", PhoneLab_SetField(1, "present", "2"), PHONE_LAB_BAD_ARGUMENT},
        {"outcome list", PhoneLab_SetField(1, "hardware_test.1", "11,,0"), PHONE_LAB_BAD_ARGUMENT},
        {"empty outcome", PhoneLab_SetField(1, "restart", ""), PHONE_LAB_BAD_ARGUMENT},
        {"test index", PhoneLab_SetField(1, "self_test.x", "1"), PHONE_LAB_BAD_ARGUMENT},
        {"negative index", PhoneLab_SetField(1, "self_test.-1", "1"), PHONE_LAB_BAD_ARGUMENT},
        {"connection", PhoneLab_SetField(1, "connection", "USB 65"), PHONE_LAB_BAD_ARGUMENT},
        {"null key", PhoneLab_SetField(1, nullptr, "1"), PHONE_LAB_BAD_ARGUMENT},
        {"null value", PhoneLab_SetField(1, "imei", nullptr), PHONE_LAB_BAD_ARGUMENT},
        {"small buffer", PhoneLab_GetField(1, "model", small, sizeof small), PHONE_LAB_BAD_ARGUMENT},
        {"null buffer", PhoneLab_GetField(1, "model", nullptr, 10), PHONE_LAB_BAD_ARGUMENT},
        {"unknown call", PhoneLab_InjectFault("OpenPorts", 0, 1, 1), PHONE_LAB_BAD_ARGUMENT},
        {"null call", PhoneLab_InjectFault(nullptr, 0, 1, 1), PHONE_LAB_BAD_ARGUMENT},
        {"zero times", PhoneLab_InjectFault("OpenPort", 0, 1, 0), PHONE_LAB_BAD_ARGUMENT},
        {"remove unknown", PhoneLab_RemovePhone(9), PHONE_LAB_UNKNOWN_PHONE},
        {"path buffer", PhoneLab_LabFilePath(nullptr, 0), PHONE_LAB_BAD_ARGUMENT},
    };
    for (const auto& check : cases) EXPECT_EQ(check.result, check.expected) << check.what;
    EXPECT_EQ(phone_lab::Phone(1).Get("model"), kM10) << "refused changes leave the phone alone";
    // The phone never had its port set, so 11 is its default. Both refused port values, "twelve"
    // and 70000, must have left it there.
    EXPECT_EQ(phone_lab::Phone(1).Get("port"), "11");
}

TEST_F(LabTest, KeysIgnoreCase) {
    phone_lab::AddPhone(1, kM10).Set("IMEI", "123");
    EXPECT_EQ(phone_lab::Phone(1).Get("Imei"), "123");
}

TEST_F(LabTest, CompanionsRefuseBadInputWithoutCrashing) {
    Plugged(1, kM10, 12);
    EXPECT_EQ(CreateDataAdapter(nullptr, 12), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_EQ(ReleaseDataAdapter(nullptr), PHONE_LAB_UNKNOWN_HANDLE);
    DataAdapter* none = nullptr;
    EXPECT_EQ(ReleaseDataAdapter(&none), PHONE_LAB_UNKNOWN_HANDLE);
    int notAnAdapter = 0;
    // A pointer that is not null but has no adapter behind it. The lab must recognise this from
    // the address alone, because a virtual call through it would crash instead of answering
    // PHONE_LAB_UNKNOWN_HANDLE.
    auto* stray = reinterpret_cast<DataAdapter*>(&notAnAdapter);
    EXPECT_EQ(ReleaseDataAdapter(&stray), PHONE_LAB_UNKNOWN_HANDLE);
    EXPECT_EQ(GetMapingList(nullptr), PHONE_LAB_BAD_ARGUMENT);
    ReleasePhoneDetect(nullptr);
    // Returns nothing, so the check is simply that the test gets past this line.
    ReleasePhoneDetect(reinterpret_cast<PhoneDetect*>(&notAnAdapter));

    PhoneDetect* detect = CreatePhoneDetect();
    int count = 0;
    EXPECT_EQ(detect->GetDeviceList(nullptr, &count, nullptr, 0), PHONE_LAB_BAD_ARGUMENT);
    lab_test::UsbNames names;
    EXPECT_EQ(detect->GetDeviceList(names.Pointers(), nullptr, nullptr, 0), PHONE_LAB_BAD_ARGUMENT);
    ReleasePhoneDetect(detect);

    Adapter link(12);
    EXPECT_EQ(link.adapter->GetModelName(nullptr, kModelNameBufferSize), PHONE_LAB_BAD_ARGUMENT);
    char buffer[4] = "abc";
    // With a size of 0 there is not even room for a terminating zero, so the call is refused and
    // the buffer keeps its text.
    EXPECT_EQ(link.adapter->GetModelName(buffer, 0), PHONE_LAB_BAD_ARGUMENT);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(link.adapter->GetSelfTestResult(0, nullptr), PHONE_LAB_BAD_ARGUMENT);
    // The connection name may be null, and the adapter may open the port it already holds.
    EXPECT_EQ(link.adapter->OpenPort(12, nullptr), 0);
    // A buffer of one byte has room for the terminating zero only. That is a cut text and not an
    // error, in contrast to size 0 above.
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName, 1), 0);
}

// A fault that answers 0 leaves the outputs alone, also when there is none.
TEST_F(LabTest, AMappingFaultAnswering0WithoutAListTouchesNothing) {
    Plugged(1, kM10, 12);
    phone_lab::InjectFault("GetMapingList", 0, PHONE_LAB_ONCE);
    // The fault answers before the list pointer is looked at, so null gives the injected 0. Once
    // it is used up, the same call is refused for its null pointer.
    EXPECT_EQ(GetMapingList(nullptr), 0);
    EXPECT_EQ(GetMapingList(nullptr), PHONE_LAB_BAD_ARGUMENT) << "the fault was used up";
    EXPECT_EQ(Mapping().size(), 1u);
}

TEST_F(LabTest, RemovedPhoneLeavesItsLinkDead) {
    Plugged(1, kM10, 12);
    Adapter link(12);
    EXPECT_EQ(PhoneLab_RemovePhone(1), 0);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
    // A new phone with the same number on the same port is still not the phone that the link was
    // opened on, so the old link stays lost.
    Plugged(1, kM10, 12);
    EXPECT_EQ(link.ReadResult(&DataAdapter::GetModelName), PHONE_LAB_NO_PHONE);
}

// ---- threads ------------------------------------------------------------------------

TEST_F(LabTest, ListenerAndHostThreadsShareTheLab) {
    constexpr int kRounds = 300;
    Plugged(1, kM10, 12);
    Plugged(2, kC21, 13);
    // Set by the worker threads and read once they are joined. It is atomic because two of them
    // may write it at the same time.
    std::atomic<bool> wrongResult{false};
    std::vector<std::thread> threads;
    threads.emplace_back([] {
        for (int i = 0; i < kRounds; ++i) {
            DetectedCount();
            Mapping();
        }
    });
    for (int port : {12, 13}) {
        // The port is copied because the loop variable is gone before the thread ends. The flag
        // can be taken by reference, since all threads are joined while it still exists.
        threads.emplace_back([port, &wrongResult] {
            for (int i = 0; i < kRounds; ++i) {
                Adapter link(port);
                int result = link.ReadResult(&DataAdapter::GetModelName);
                // All three results are proper here, as phone 2 comes and goes meanwhile: 0 when
                // it stayed, PHONE_LAB_NOT_OPEN when it was away at the open, and
                // PHONE_LAB_NO_PHONE when it left between the open and the read.
                if (result != 0 && result != PHONE_LAB_NO_PHONE && result != PHONE_LAB_NOT_OPEN) wrongResult = true;
            }
        });
    }
    threads.emplace_back([] {
        for (int i = 0; i < kRounds; ++i) {
            PhoneLab_Detach(2);
            PhoneLab_Attach(2);
            // Writes a field of phone 1 while another thread opens and reads that phone, so
            // changes to fields also meet running calls.
            PhoneLab_SetField(1, "imei", std::to_string(i).c_str());
        }
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(wrongResult);
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 0);
    // Two threads make one read in each of 300 rounds, 600 in all. Failed reads count as well, so
    // the sum is exact however the threads interleave, and a lost update to the counter would
    // show.
    EXPECT_EQ(phone_lab::CallCount("GetModelName"), 2 * kRounds);
}

}  // namespace
