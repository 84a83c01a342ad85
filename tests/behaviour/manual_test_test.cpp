// The manual hardware test through the extended interface: the shipped
// definitions, the device test a name selects, the questions the host is
// asked, the result file as the host receives it and what stays behind.
#include <atomic>
#include <memory>
#include <thread>

#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"
#include "tests/behaviour/product_ext_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostBinary;
using hostobj::HostString;
using testhost::UserAnswer;

// Runs the manual hardware test of the extended interface against a scripted phone and a scripted
// host, and checks what the host gets back. A test connects a phone, sets the device outcomes in
// the phone lab and the user's answers in the host, then starts the module, mostly through Run.
// Read parses the binary the host received, while the recorded requests, reports, call counts and
// debug lines show how that result came about. The fixture gives each test two scratch folders, so
// that TearDown can tell whether a result file stayed in either.
constexpr wchar_t kResultFile[] = L"ManualTestResult.xml";
// This answer lets a device question pass and also agrees to another try after the headset
// message; kNo fails the first and ends the loop at the second.
constexpr int kYes = 5;
constexpr int kNo = 6;
// Compared whole with the recorded request, line break and spacing included, so a changed wording
// here fails every case that expects the headset message.
const std::wstring kHeadsetMessage =
    L"The programme find Headset Plugin !\r\n Please remove the Headset and try again !";
// Used both as the expected message and as the key under which a test stores its answer, so the
// two cannot drift apart.
const std::wstring kVibraQuestion = L"Do you feel the phone vibrating?";
const std::wstring kSpeakerQuestion = L"Are you hearing clear voice from the speaker?";
const std::wstring kEarpieceQuestion = L"Are you hearing clear voice from the earpiece?";

// The root element has to be called xml: the same test entry under another root is answered with
// 101.
std::string Definitions(const std::string& tests) { return "<xml>" + tests + "</xml>"; }
// The name goes in byte for byte without escaping. A caller can therefore pass a raw ANSI byte
// such as \xe9, but must not pass a quote or an ampersand.
std::string TestEntry(const std::string& name) { return "<test name=\"" + name + "\"/>"; }

// What a result file says: its one test's name and result.
struct ResultFile {
    // Counts every test element below the root, while name and result come from the first one
    // only. It stays 0 when the document does not load.
    int tests = 0;
    std::wstring name;
    std::wstring result;
};

// Every manual test runs with a host folder and a temporary folder of its
// own: the result file has a fixed name there, and other test programs
// share bin/.
class ManualTest : public ProductExtTest {
protected:
    // The folders and both overrides come before the base SetUp, so whatever the base starts
    // already sees this test's own folders.
    void SetUp() override {
        hostFolder_ = std::make_unique<moduletest::ScratchFolder>(L"host");
        temporaryFolder_ = std::make_unique<moduletest::ScratchFolder>(L"temp");
        platform::SetHostExecutableFolderOverride(hostFolder_->Path());
        platform::SetTemporaryFolderOverride(temporaryFolder_->Path());
        ProductExtTest::SetUp();
    }
    void TearDown() override {
        // Looked at first, while the scratch folders and the overrides still stand. Being in the
        // fixture, the check also covers every parameterised case.
        EXPECT_FALSE(ResultFileLeft()) << "a result file stayed behind";
        ProductExtTest::TearDown();
        platform::SetHostExecutableFolderOverride(L"");
        platform::SetTemporaryFolderOverride(L"");
    }

    bool ResultFileLeft() const {
        // Both folders are searched because the module may save in either of them.
        for (const auto* folder : {hostFolder_.get(), temporaryFolder_.get()}) {
            if (!platform::FileExists(*folder / kResultFile)) continue;
            // With the file's name as the pattern, the listing holds the entry itself. Calling
            // front() relies on the existence check just above, as an empty list has no first
            // entry.
            if (platform::ListDirectory(folder->Path(), kResultFile).front().isDirectory) continue;  // a blocker
            return true;
        }
        return false;
    }
    // A folder in the result file's place: nothing can be saved there.
    void Block(const moduletest::ScratchFolder& folder) const {
        // A failed ASSERT leaves only this helper, not the test that called it, and it compiles
        // here because the helper returns void.
        ASSERT_TRUE(platform::CreateDirectory(folder / kResultFile));
    }

    // The caller id is fixed, since the request and progress checks compare with it. A run that
    // should pass null definitions or a null result has to call the interface directly.
    int Run(const std::wstring& connection, const std::string& definitions, HostBinary& result,
            IString* error = nullptr) {
        // Built from the whole string by its length, so zero bytes inside the definitions reach
        // the module instead of ending the text here.
        HostBinary given(std::vector<char>(definitions.begin(), definitions.end()));
        return Ext().RunManualHardwareTest(nullptr, L"caller", connection.c_str(), &given, &result, error);
    }

    // The result file the host received, loaded through the XML layer.
    ResultFile Read(const HostBinary& file) const {
        // The counter gives each copy its own name, received-1.xml, then received-2.xml, so a test
        // can read several times. The name differs from the result file's, so ResultFileLeft does
        // not take a copy for a leftover.
        std::wstring copy = *hostFolder_ / (L"received-" + std::to_wstring(++copies_) + L".xml");
        EXPECT_TRUE(platform::WriteWholeFile(copy, file.Bytes().data(), file.Bytes().size()));
        // Declared before the document, so it is destroyed after it: COM has to stay up until the
        // last DOM object has been released.
        xml::ComScope com;
        xml::DomDocument document;
        ResultFile read;
        // A file that does not load fails the test but does not stop it; the caller gets an empty
        // ResultFile with a count of 0.
        if (xml::Failed(xml::CreateDocument(document)) || !document.load(copy)) {
            ADD_FAILURE() << "the result file does not load: " << file.BytesAsString();
            return read;
        }
        xml::DomNodeList tests = document.selectNodes("/xml/test");
        read.tests = tests.get_length();
        // Without this guard a document that has no test element would be asked for an item it
        // does not have.
        if (read.tests > 0) {
            xml::DomNode test = tests.get_item(0);
            read.name = test.get_attributes().getNamedItem("name").get_value();
            read.result = test.selectSingleNode("result").get_nodeTypedValue();
        }
        return read;
    }

    // Keeps the order in which the host was asked. Tests compare the complete list, so a missing,
    // extra or swapped question fails them.
    std::vector<std::wstring> Messages() const {
        std::vector<std::wstring> messages;
        for (const auto& request : host.Requests().Items()) messages.push_back(request.message);
        return messages;
    }

    std::unique_ptr<moduletest::ScratchFolder> hostFolder_;
    std::unique_ptr<moduletest::ScratchFolder> temporaryFolder_;
    // Mutable because Read is const but still has to number its copies.
    mutable std::atomic<int> copies_{0};
};

TEST_F(ManualTest, TheShippedDefinitionsListThreeDeviceTests) {
    std::wstring connection = Connect(1);
    HostBinary definitions;
    EXPECT_EQ(Ext().GetManualTestDefinitions(nullptr, nullptr, connection.c_str(), nullptr, &definitions, nullptr), 0);
    std::string text = definitions.BytesAsString();
    // The host must get the file from the module folder byte for byte, without conversion.
    EXPECT_EQ(text, platform::test::ReadBytes(platform::ModuleFolder() + L"ManualTestDefinitions.xml"));
    // The quotes are part of the searched text, so a name has to be a complete attribute value and
    // not just a piece of a longer one.
    for (const char* name : {"\"Vibra test\"", "\"Speaker test\"", "\"Earpiece test\""})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // With no binary to fill, the call is refused with 101.
    EXPECT_EQ(Ext().GetManualTestDefinitions(nullptr, nullptr, connection.c_str(), nullptr, nullptr, nullptr), 101);
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), 0);
}

// The shipped file as the host hands it back: its first test runs.
TEST_F(ManualTest, VibraTestPassedWithTheUsersYes) {
    std::wstring connection = Connect(1);
    // The device runs long enough (half a second of real time) for the first
    // report to be delivered before the second is made.
    phone_lab::Phone(1).Set("hardware_test_ms", 50000);
    HostBinary definitions;
    ASSERT_EQ(Ext().GetManualTestDefinitions(nullptr, nullptr, connection.c_str(), nullptr, &definitions, nullptr), 0);
    // The answer is tied to this one question. Any other wording would get the default answer,
    // which is not yes, and the result would be failed.
    host.SetAnswerFor(kVibraQuestion, UserAnswer{0, kYes, {}});
    platform::DebugCapture debug;
    HostBinary result;
    // Preset so that a successful run can be seen to leave the error text alone.
    HostString error(L"before");
    EXPECT_EQ(Ext().RunManualHardwareTest(nullptr, L"caller", connection.c_str(), &definitions, &result, &error), 0);
    EXPECT_EQ(error.Text(), L"before");

    ResultFile file = Read(result);
    EXPECT_EQ(file.tests, 1);
    EXPECT_EQ(file.name, L"Vibra test");
    EXPECT_EQ(file.result, L"passed");
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // file begins with exactly this declaration.
    EXPECT_EQ(result.BytesAsString().rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u)
        << result.BytesAsString();
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), 1);

    // One request means that the device ran at once, without a headset message before the
    // question. The ASSERT also protects the access to the first item below.
    ASSERT_EQ(host.Requests().Count(), 1u);
    testhost::UserActionRequest asked = host.Requests().Items()[0];
    EXPECT_EQ(asked.callerId, L"caller");
    EXPECT_EQ(asked.kind, 1000);
    EXPECT_EQ(asked.value, 0);
    EXPECT_EQ(asked.title, L"Vibra test");
    EXPECT_EQ(asked.message, kVibraQuestion);
    EXPECT_EQ(asked.buttons, 3);
    EXPECT_TRUE(asked.hasOptions);
    EXPECT_EQ(asked.options, std::vector<std::wstring>{L""});
    EXPECT_TRUE(asked.hasAnswer);
    EXPECT_TRUE(asked.hasAnswerText);

    std::vector<testhost::ProgressReport> reports = host.Reports().Items();
    // Exactly two reports can be expected only because of the long device time set above.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, L"Performing test set");
    EXPECT_EQ(reports[0].value1, 1);
    EXPECT_EQ(reports[0].value2, 1);
    EXPECT_EQ(reports[1].text, L"Performing test set");
    EXPECT_EQ(reports[1].value1, 66);
    EXPECT_EQ(reports[1].value2, 66);
    EXPECT_EQ(reports[1].activity, 1);
    EXPECT_EQ(reports[1].callerId, L"caller");

    // The log counts all the entries in the shipped file, although just one of them runs and
    // appears in the result.
    EXPECT_TRUE(debug.Contains(L"The Number of the Test Detail is : 3"));
    EXPECT_TRUE(debug.Contains(L"Vibra test"));
}

// One name together with what it must lead to: the device number, the question, and the text and
// value of the last progress report.
struct NamedTest {
    const char* name;
    int device;  // the one whose outcome decides
    std::wstring question;
    const wchar_t* lastText;
    int lastValue;
};

class DeviceByName : public ManualTest, public ::testing::WithParamInterface<NamedTest> {};

// Each device test has its number: the others fail on the phone here, so
// only the right number can pass.
TEST_P(DeviceByName, TheNameChoosesTheDeviceQuestionAndProgress) {
    const NamedTest& c = GetParam();
    std::wstring connection = Connect(1);
    phone_lab::Phone phone(1);
    // For Speaker test, device 1 is left alone while 0 and 2 are set to outcome 9, so a call with
    // the wrong number ends in failed.
    for (int device = 0; device < 3; ++device)
        if (device != c.device) phone.Set("hardware_test." + std::to_string(device), 9);
    // Yes to whatever is asked, so a wrong question does not hide behind a failed result but shows
    // up in the list of messages.
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary result;
    EXPECT_EQ(Run(connection, Definitions(TestEntry(c.name)), result), 0);
    EXPECT_EQ(Read(result).result, L"passed");
    EXPECT_EQ(Read(result).name, platform::Utf8ToWide(c.name));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{c.question});
    // Only the last report is compared and the total is left open: without a long device run the
    // first report may not arrive before the next is made.
    ASSERT_GE(host.Reports().Count(), 1u);
    EXPECT_EQ(host.Reports().Items().back().text, c.lastText);
    EXPECT_EQ(host.Reports().Items().back().value1, c.lastValue);
}

// Names are matched with regard to case, and whatever is not recognised goes to the earpiece. That
// is why speaker test in small letters and the empty name both expect device 2 and the value 100.
INSTANTIATE_TEST_SUITE_P(Names, DeviceByName,
                         ::testing::Values(NamedTest{"Vibra test", 0, kVibraQuestion, L"Performing test set", 66},
                                           NamedTest{"Speaker test", 1, kSpeakerQuestion, L"Performing test set", 33},
                                           NamedTest{"speaker test", 2, kEarpieceQuestion, L"Ending test set", 100},
                                           NamedTest{"Earpiece test", 2, kEarpieceQuestion, L"Ending test set", 100},
                                           NamedTest{"", 2, kEarpieceQuestion, L"Ending test set", 100}),
                         [](const ::testing::TestParamInfo<NamedTest>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, and no empty one. Speaker test becomes Speakertest and
                             // speaker test becomes speakertest, which stay distinct by case.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name.empty() ? std::string("empty") : name;
                         });

TEST_F(ManualTest, OfThreeDefinitionsOnlyTheFirstRuns) {
    std::wstring connection = Connect(1);
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    platform::DebugCapture debug;
    HostBinary result;
    // The speaker entry comes first here, unlike the run of the shipped file, which shows that the
    // position in the document decides and not a preferred test.
    EXPECT_EQ(
        Run(connection, Definitions(TestEntry("Speaker test") + TestEntry("Vibra test") + TestEntry("Earpiece test")),
            result),
        0);
    EXPECT_TRUE(debug.Contains(L"The Number of the Test Detail is : 3"));
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), 1);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kSpeakerQuestion});
    ResultFile file = Read(result);
    EXPECT_EQ(file.tests, 1);
    EXPECT_EQ(file.name, L"Speaker test");
}

// A test element without a name runs as any other name would.
TEST_F(ManualTest, ATestWithoutANameRunsTheEarpieceTest) {
    std::wstring connection = Connect(1);
    HostBinary result;
    // The code is 0 although the test fails: a failed device test is a completed operation, and
    // the failure is told only in the result file.
    EXPECT_EQ(Run(connection, Definitions("<test/>"), result), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kEarpieceQuestion});
    EXPECT_EQ(Read(result).result, L"failed") << "the default answer is not yes";
}

struct HeadsetCase {
    // Outcome 11 brings up the headset message, 0 leads on to the device question, and 9 fails the
    // test without asking anything.
    const char* outcomes;  // GetHardwareTest, call by call
    // Queued in this order, one for each expected message. With 11, 11, 0 and three times yes
    // there are two headset messages, one vibra question, three device calls and a passed test.
    std::vector<int> answers;
    std::vector<std::wstring> messages;
    int calls;
    const wchar_t* result;
};

// Drives the retry loop with a scripted outcome for each device call and a scripted answer for
// each question.
class HeadsetLoop : public ManualTest, public ::testing::WithParamInterface<HeadsetCase> {};

TEST_P(HeadsetLoop, TheHeadsetMessageUntilTheUserStopsOrTheDeviceRuns) {
    const HeadsetCase& c = GetParam();
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("hardware_test.0", c.outcomes);
    for (int answer : c.answers) host.QueueAnswer(UserAnswer{0, answer, {}});
    HostBinary result;
    HostString error(L"before");
    // The code is 0 in every case, refused retries and failing devices included; only the result
    // file tells them apart.
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Vibra test")), result, &error), 0);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), c.calls);
    EXPECT_EQ(Read(result).result, c.result);
    EXPECT_EQ(error.Text(), L"before");
    // The headset message carries the title of the running test too, not one of its own.
    for (const auto& request : host.Requests().Items()) EXPECT_EQ(request.title, L"Vibra test");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadsetLoop,
    ::testing::Values(
        HeadsetCase{"11, 0", {kYes, kYes}, {kHeadsetMessage, kVibraQuestion}, 2, L"passed"},
        HeadsetCase{"11, 0", {kYes, kNo}, {kHeadsetMessage, kVibraQuestion}, 2, L"failed"},
        HeadsetCase{"11, 11, 0", {kYes, kYes, kYes}, {kHeadsetMessage, kHeadsetMessage, kVibraQuestion}, 3, L"passed"},
        HeadsetCase{"11", {kNo}, {kHeadsetMessage}, 1, L"failed"},      // a refused retry
        HeadsetCase{"11, 9", {kYes}, {kHeadsetMessage}, 2, L"failed"},  // the device fails on the retry
        HeadsetCase{"9", {}, {}, 1, L"failed"}),                        // the device fails at once
    [](const ::testing::TestParamInfo<HeadsetCase>& info) { return "case" + std::to_string(info.index); });

// The user pulls the phone out while the headset question is open.
TEST_F(ManualTest, APhoneThatLeavesDuringAQuestionFailsTheTest) {
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("hardware_test.0", "11, 0");
    // The phone is detached as the request arrives, so the yes that follows sends the module into
    // a retry without a phone. Had it stayed, the second outcome, 0, would have led to the vibra
    // question and a passed test.
    host.SetRequestHook([](const testhost::UserActionRequest&) { phone_lab::Phone(1).Detach(); });
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary result;
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Vibra test")), result), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kHeadsetMessage});
    EXPECT_EQ(Read(result).result, L"failed");
}

// The lab's scripted departure: the phone goes right after it drove the device.
TEST_F(ManualTest, APhoneThatLeavesAfterTheDeviceCallFailsTheRetry) {
    std::wstring connection = Connect(1);
    // The outcome is scripted for device 1 because that is the number behind Speaker test. The
    // first call still returns its 11, so the user is asked before the loss is noticed.
    phone_lab::Phone(1).Set("hardware_test.1", "11, 0").Set("leave_after", "GetHardwareTest");
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary result;
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Speaker test")), result), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kHeadsetMessage});
    // The retry does reach the device call a second time, and it is that call which fails.
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), 2);
    EXPECT_EQ(Read(result).result, L"failed");
}

// What the host hands back is cut after its last ">" and ends at a zero byte.
TEST_F(ManualTest, StrayBytesAfterTheLastTagAndAfterAZeroByteAreCutOff) {
    std::wstring connection = Connect(1);
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    // The second case needs its explicit length of 14, because a plain literal would end at its
    // leading zero byte. It closes with a complete tag, so only the zero byte can cut it off. In
    // the third case the lone opening bracket has no closing one after it and is dropped.
    const std::string cases[] = {
        Definitions(TestEntry("Vibra test")) + "\r\n\x1a garbage",
        Definitions(TestEntry("Vibra test")) + std::string("\0<more></more>", 14),
        "<?xml version=\"1.0\"?>\n" + Definitions(TestEntry("Vibra test")) + "<",
    };
    for (const std::string& definitions : cases) {
        HostBinary result;
        EXPECT_EQ(Run(connection, definitions, result), 0) << definitions;
        EXPECT_EQ(Read(result).result, L"passed") << definitions;
    }
}

// Definitions that describe no test: 101 before the phone is asked.
TEST_F(ManualTest, DefinitionsWithoutATestAre101) {
    std::wstring connection = Connect(1);
    // The case with the leading zero byte counts as empty, however good the text behind it is. The
    // last case nests its entities tenfold: a has 10 characters, b 100, c 1,000 and d 10,000, all
    // for a single name.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<xml></xml>",
        "<xml><other name=\"Vibra test\"/></xml>",
        "<root><test name=\"Vibra test\"/></root>",
        "<xml><test name=\"Vibra test\"/>",  // not well-formed
        std::string("\0<xml><test name=\"Vibra test\"/></xml>", 38),
        "<?xml version=\"1.0\"?><!DOCTYPE xml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;"
        "&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<xml><test name=\"&d;\"/></xml>",
    };
    for (const std::string& definitions : cases) {
        platform::DebugCapture debug;
        // Filled beforehand, so that the check at the end of the loop can tell an untouched binary
        // from one that was emptied.
        HostBinary result(std::vector<char>{'o', 'l', 'd'});
        HostString error;
        EXPECT_EQ(Run(connection, definitions, result, &error), 101) << definitions;
        EXPECT_EQ(error.Text(), L"Can not Support the Hardware Test!");
        EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Can not Support the Hardware Test!"));
        EXPECT_EQ(result.BytesAsString(), "old");
    }
    HostString error;
    // Null definitions are refused like unusable ones, and the error text is still written when
    // the result pointer is null too.
    EXPECT_EQ(Ext().RunManualHardwareTest(nullptr, L"c", connection.c_str(), nullptr, nullptr, &error), 101);
    EXPECT_EQ(error.Text(), L"Can not Support the Hardware Test!");
    HostBinary empty;
    EXPECT_EQ(Ext().RunManualHardwareTest(nullptr, L"c", connection.c_str(), &empty, nullptr, nullptr), 101);
    // Counted over all the calls above: none of them got as far as the device, a question or a
    // progress report.
    EXPECT_EQ(phone_lab::CallCount("GetHardwareTest"), 0);
    EXPECT_EQ(host.Requests().Count(), 0u);
    EXPECT_EQ(host.Reports().Count(), 0u);
}

// Entities of a DOCTYPE are never fetched; another encoding than the one
// declared is read in the ANSI code page all the same. None crashes, none
// leaves a file.
TEST_F(ManualTest, HostileOrMislabelledDefinitionsNeverCrash) {
    std::wstring connection = Connect(1);
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE xml [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<xml><test name=\"&ext;\"/></xml>",
        "<!DOCTYPE xml SYSTEM \"http://example.invalid/tests.dtd\"><xml><test name=\"Vibra test\"/></xml>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><xml><test name=\"Vibra test\"/></xml>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><test name=\"Vibra t\xe9st\"/></xml>",
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><xml><test name=\"x\"/></xml>",
    };
    for (const std::string& definitions : cases) {
        HostBinary result;
        int code = Run(connection, definitions, result);
        // Whether such a document loads is left to the XML engine, so either code is accepted; any
        // other code fails.
        EXPECT_TRUE(code == 0 || code == 101) << code << " for " << definitions;
        // Checked after each case, since a later run could replace or remove a file that an
        // earlier one left, before TearDown looks.
        EXPECT_FALSE(ResultFileLeft());
    }
}

// The result file is written in ISO-8859-1, as its declaration says.
TEST_F(ManualTest, ANameBeyondAsciiIsSavedInLatin1) {
    std::wstring connection = Connect(1);
    HostBinary result;
    // The hex escape ends at the s only because s is not a hex digit; a letter from a to f in its
    // place would be read as part of the byte.
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Vibra t\xe9st")), result), 0);
    EXPECT_EQ(Read(result).name, L"Vibra t\u00e9st");
    // One byte or a character reference, as the engine writes it; never UTF-8.
    std::string bytes = result.BytesAsString();
    EXPECT_TRUE(bytes.find("Vibra t\xe9st") != std::string::npos || bytes.find("Vibra t&#xE9;st") != std::string::npos)
        << bytes;
    // These two bytes are the UTF-8 form of the same letter.
    EXPECT_EQ(bytes.find("\xC3\xA9"), std::string::npos) << bytes;
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kEarpieceQuestion});
}

TEST_F(ManualTest, ANullResultFileOrErrorTextIsSkipped) {
    std::wstring connection = Connect(1);
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary given(
        std::vector<char>{'<', 'x', 'm', 'l', '>', '<', 't', 'e', 's', 't', '/', '>', '<', '/', 'x', 'm', 'l', '>'});
    // The user is still asked and the run still ends with 0; only the handing over of the file is
    // left out.
    EXPECT_EQ(Ext().RunManualHardwareTest(nullptr, L"c", connection.c_str(), &given, nullptr, nullptr), 0);
    EXPECT_EQ(host.Requests().Count(), 1u);
}

// A host installed where it may not write: the result goes through the
// system's temporary folder, and nothing stays in either.
TEST_F(ManualTest, TheResultFileGoesToTheTemporaryFolderWhenTheHostFolderIsBlocked) {
    std::wstring connection = Connect(1);
    Block(*hostFolder_);
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary result;
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Vibra test")), result), 0);
    // Read can still use the blocked host folder, because its copy has a name of its own.
    EXPECT_EQ(Read(result).result, L"passed");
    // The path names the blocking folder, so this lists its contents: nothing was saved inside it
    // either.
    EXPECT_TRUE(platform::ListDirectory(*hostFolder_ / kResultFile).empty());
    EXPECT_FALSE(platform::FileExists(*temporaryFolder_ / kResultFile));
}

// Nowhere to save: 101, the document's text in the host's binary, no file.
TEST_F(ManualTest, AResultFileThatCannotBeSavedAnywhereIs101) {
    std::wstring connection = Connect(1);
    Block(*hostFolder_);
    Block(*temporaryFolder_);
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    HostBinary result;
    HostString error;
    EXPECT_EQ(Run(connection, Definitions(TestEntry("Vibra test")), result, &error), 101);
    EXPECT_EQ(error.Text(), L"Can not save the Manual Test Result!");
    // Unlike the 101 for unusable definitions, which leaves the host's binary alone, this one
    // still delivers the outcome, so the user's answer is not lost.
    EXPECT_EQ(Read(result).result, L"passed");
    EXPECT_TRUE(platform::ListDirectory(*hostFolder_ / kResultFile).empty());
    EXPECT_TRUE(platform::ListDirectory(*temporaryFolder_ / kResultFile).empty());
}

// Two manual tests on two phones at once: the result file has one name, so
// without the module-wide lock one run can read the other's file, or find
// it deleted.
TEST_F(ManualTest, TwoPhonesAtOnceEachGetTheirOwnResult) {
    std::wstring first = Connect(1);
    std::wstring second = Connect(2, "C21-1(QH-103)");
    host.SetDefaultAnswer(UserAnswer{0, kYes, {}});
    // Shortens the lab's device times, so that 200 runs take little real time.
    platform::SetClockFactor(1000);
    constexpr int kRounds = 100;
    std::atomic<int> ready{0};
    auto run = [&](const std::wstring& connection, const std::string& name, std::vector<std::string>& files) {
        // Each thread announces itself and waits for the other. Otherwise the first could finish
        // its rounds before the second starts, and the runs would never overlap.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        const std::string definitions = Definitions(TestEntry(name));
        for (int i = 0; i < kRounds; ++i) {
            HostBinary result;
            int code = Run(connection, definitions, result);
            // A failed run is stored as text, such as result 101. It then stands out in the
            // comparison below, and the list still gets one entry per round.
            files.push_back(code == 0 ? result.BytesAsString() : "result " + std::to_string(code));
        }
    };
    std::vector<std::string> firstFiles, secondFiles;
    std::thread a([&] { run(first, "Vibra test", firstFiles); });
    std::thread b([&] { run(second, "Speaker test", secondFiles); });
    a.join();
    b.join();
    // Has to hold before element 0 is used below. Each thread filled only its own list, and both
    // are joined, so no lock is needed here.
    ASSERT_EQ(firstFiles.size(), static_cast<std::size_t>(kRounds));
    ASSERT_EQ(secondFiles.size(), static_cast<std::size_t>(kRounds));
    // Only round 0 is parsed, to prove that it belongs to the right phone. The other rounds are
    // compared with it byte for byte, so one swapped file is enough to fail.
    HostBinary firstFile(std::vector<char>(firstFiles[0].begin(), firstFiles[0].end()));
    HostBinary secondFile(std::vector<char>(secondFiles[0].begin(), secondFiles[0].end()));
    EXPECT_EQ(Read(firstFile).name, L"Vibra test");
    EXPECT_EQ(Read(secondFile).name, L"Speaker test");
    for (int i = 1; i < kRounds; ++i) {
        EXPECT_EQ(firstFiles[i], firstFiles[0]) << "round " << i;
        EXPECT_EQ(secondFiles[i], secondFiles[0]) << "round " << i;
    }
}

}  // namespace
}  // namespace rvx::behaviour
