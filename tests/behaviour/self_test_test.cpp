// The self test through the main interface: the tests a model runs, the
// status, the result file as the host receives it and what stays behind.
#include <atomic>
#include <memory>
#include <thread>

#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"
#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostBinary;
using hostobj::HostString;

// A bare name, resolved against the current directory; this is why the fixture below moves into a
// folder of its own.
constexpr wchar_t kResultFile[] = L"SelfTestResult.xml";

// One "test" element of a result file.
struct TestElement {
    std::wstring name;
    std::wstring text;
    // Lets whole lists be compared with EXPECT_EQ, which checks the order of the tests as well as
    // their outcome.
    bool operator==(const TestElement& other) const { return name == other.name && text == other.text; }
};

// The test library finds this operator through the type's namespace and prints readable elements
// when a list comparison fails.
std::ostream& operator<<(std::ostream& out, const TestElement& element) {
    return out << platform::WideToUtf8(element.name) << "=" << platform::WideToUtf8(element.text);
}

// Every self test runs in a current directory of its own: the result file
// has a fixed name there.
class SelfTestTest : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        folder_ = std::make_unique<moduletest::ScratchFolder>(L"cwd");
        inFolder_ = std::make_unique<platform::test::CurrentDirectoryIn>(folder_->Path());
        // Without the switch the result file would land in the runner's own directory, so a
        // failure here must keep the test body from running.
        ASSERT_TRUE(inFolder_->Entered());
    }
    void TearDown() override {
        // The current directory is given up before the scratch folder is destroyed with the
        // fixture; Windows does not remove a folder that is a process's current directory.
        inFolder_.reset();
        ProductTest::TearDown();
    }

    bool ResultFileLeft() const { return platform::FileExists(*folder_ / kResultFile); }

    // The "test" elements of the bytes the host received, loaded through the
    // XML layer from a copy; the root must be "test_setting".
    std::vector<TestElement> Elements(const HostBinary& file) const {
        // The counter gives a new name per call, received-1.xml and then received-2.xml, so one
        // test can load several files. None of them has the name kResultFile, so ResultFileLeft is
        // not misled by the copies.
        std::wstring copy = *folder_ / (L"received-" + std::to_wstring(++copies_) + L".xml");
        EXPECT_TRUE(platform::WriteWholeFile(copy, file.Bytes().data(), file.Bytes().size()));
        // Declared before the document and the nodes, and so destroyed after them: the XML objects
        // must be gone before COM is closed.
        xml::ComScope com;
        xml::DomDocument document;
        std::vector<TestElement> elements;
        // A failed load is recorded and yields an empty list, so the caller's own comparison fails
        // too instead of working on a half-read document.
        if (xml::Failed(xml::CreateDocument(document)) || !document.load(copy)) {
            ADD_FAILURE() << "the result file does not load: " << file.BytesAsString();
            return elements;
        }
        EXPECT_EQ(document.selectNodes("test_setting").get_length(), 1);
        xml::DomNodeList tests = document.selectNodes("test_setting/test");
        for (std::int32_t i = 0; i < tests.get_length(); ++i) {
            xml::DomNode test = tests.get_item(i);
            elements.push_back({test.get_attributes().getNamedItem("name").get_value(), test.get_nodeTypedValue()});
        }
        return elements;
    }

    std::unique_ptr<moduletest::ScratchFolder> folder_;
    std::unique_ptr<platform::test::CurrentDirectoryIn> inFolder_;
    mutable std::atomic<int> copies_{0};
};

// Builds the expected list of a run without failures, in the order the keys are given.
std::vector<TestElement> Passed(std::initializer_list<const wchar_t*> keys) {
    std::vector<TestElement> elements;
    for (const wchar_t* key : keys) elements.push_back({key, L"passed !"});
    return elements;
}

TEST_F(SelfTestTest, SevenTestsPassOnAQh103) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    platform::DebugCapture debug;
    HostBinary file;
    HostString error(L"before");
    int status = -1;
    ASSERT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, &error), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(error.Text(), L"before");
    // One call to the phone per test, so the count shows how many tests really ran, independently
    // of what the file says.
    EXPECT_EQ(phone_lab::CallCount("GetSelfTestResult"), 7);
    EXPECT_EQ(Elements(file),
              Passed({L"SELF_TEST_START", L"SELF_TEST_LCD", L"SELF_TEST_LCD_BACKLIGHT", L"SELF_TEST_KEYPAD_BACKLIGHT",
                      L"SELF_TEST_CAMERA", L"SELF_TEST_SDCARD", L"SELF_TEST_EMMC"}));
    // rfind with position 0 matches at the very start only: nothing, not even a byte-order mark,
    // may precede the declaration.
    EXPECT_EQ(file.BytesAsString().rfind("<?xml", 0), 0u) << file.BytesAsString();
    EXPECT_FALSE(ResultFileLeft());
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]PhoneSelfTest start!"));
    // The reports come faster than the deliveries: the host gets the last.
    ASSERT_GE(host.Reports().Count(), 1u);
    testhost::ProgressReport last = host.Reports().Items().back();
    EXPECT_EQ(last.activity, 1);
    EXPECT_EQ(last.text, L"The SelfTesting atemmc");
    // The last report shows 100 after seven tests here and after six on a QH-101, so progress is
    // relative to the number of tests the model runs.
    EXPECT_EQ(last.value1, 100);
    EXPECT_EQ(last.value2, 100);
}

TEST_F(SelfTestTest, AQh101RunsSixTests) {
    std::wstring connection = Connect(1, "Orvel M10(QH-101)");
    HostBinary file;
    int status = -1;
    ASSERT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, nullptr), 0);
    EXPECT_EQ(status, 1);
    // The list is that of the QH-103 without its last entry, the eMMC test.
    EXPECT_EQ(phone_lab::CallCount("GetSelfTestResult"), 6);
    EXPECT_EQ(Elements(file), Passed({L"SELF_TEST_START", L"SELF_TEST_LCD", L"SELF_TEST_LCD_BACKLIGHT",
                                      L"SELF_TEST_KEYPAD_BACKLIGHT", L"SELF_TEST_CAMERA", L"SELF_TEST_SDCARD"}));
    ASSERT_GE(host.Reports().Count(), 1u);
    EXPECT_EQ(host.Reports().Items().back().text, L"The SelfTesting atsdcard");
    EXPECT_EQ(host.Reports().Items().back().value1, 100);
}

// `index` counts from 0 in the model's own order of tests. `listed` is index + 1, because the
// failing test itself still gets an element: a failure at index 4 leaves five.
struct FailingTest {
    const char* model;
    int index;
    // Not a plain pass or fail mark: in the cases below a failure at start or camera gives 3, but
    // one at sdcard or emmc gives 1, the same as a full pass. The error text and the file tell
    // those apart.
    int status;
    const wchar_t* errorText;
    std::size_t listed;
};

class SelfTestFailure : public SelfTestTest, public ::testing::WithParamInterface<FailingTest> {};

// A failing test ends the run: it is the last one listed, "failed !".
TEST_P(SelfTestFailure, TheRunStopsAtTheFailingTest) {
    const FailingTest& c = GetParam();
    std::wstring connection = Connect(1, c.model);
    // The value 9 makes the test at this index fail; the other tests keep the lab phone's passing
    // result.
    phone_lab::Phone(1).Set("self_test." + std::to_string(c.index), 9);
    platform::DebugCapture debug;
    HostBinary file;
    HostString error;
    int status = -1;
    // A failing phone is not a failing call. The operation returns 0, and the failure is told
    // through the status, the error text and the file.
    ASSERT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, &error), 0);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(error.Text(), c.errorText);
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]The SelfTest Failed !"));
    // No test after the failing one is asked for: with index 0 the phone gets a single call.
    EXPECT_EQ(phone_lab::CallCount("GetSelfTestResult"), c.index + 1);
    std::vector<TestElement> elements = Elements(file);
    ASSERT_EQ(elements.size(), c.listed);
    EXPECT_EQ(elements.back().text, L"failed !");
    // Writing i + 1 < size() avoids subtracting from an unsigned size; with one element the loop
    // does not run at all.
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) EXPECT_EQ(elements[i].text, L"passed !");
    if (c.index == 0) {
        EXPECT_EQ(host.Reports().Count(), 0u);  // nothing passed, nothing reported
    }
    EXPECT_FALSE(ResultFileLeft());
}

// The cases cover the first, a middle and the last test, the last for a list of seven (index 6)
// and one of six (index 5).
INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, SelfTestFailure,
                         ::testing::Values(FailingTest{"C21-1(QH-103)", 0, 3, L"The SelfTest Failed atstart", 1},
                                           FailingTest{"X21-0(QH-104)", 4, 3, L"The SelfTest Failed atcamera", 5},
                                           FailingTest{"C21-1(QH-103)", 6, 1, L"The SelfTest Failed atemmc", 7},
                                           FailingTest{"Orvel M10i(QH-102)", 5, 1, L"The SelfTest Failed atsdcard", 6}),
                         [](const ::testing::TestParamInfo<FailingTest>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // the model's three digits are cut out: "C21-1(QH-103)" with index 0
                             // becomes "103_test0". Model digits and index together must stay
                             // unique.
                             std::string model = info.param.model;
                             return model.substr(model.size() - 4, 3) + "_test" + std::to_string(info.param.index);
                         });

TEST_F(SelfTestTest, ANullResultFileStillRunsEveryTestAnd101) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    int status = -1;
    // The missing result file is noticed after the tests, not before: the phone goes through all
    // seven and the status is filled, yet the call gives 101.
    EXPECT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, nullptr, nullptr), 101);
    EXPECT_EQ(status, 1);
    // Checked before the second run below, which would add its own calls to the count.
    EXPECT_EQ(phone_lab::CallCount("GetSelfTestResult"), 7);
    EXPECT_FALSE(ResultFileLeft());
    // A null status is skipped.
    HostBinary file;
    EXPECT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), nullptr, &file, nullptr), 0);
    EXPECT_EQ(Elements(file).size(), 7u);
}

TEST_F(SelfTestTest, APhoneThatDoesNotGiveItsDesignatorRunsSeven) {
    std::wstring connection = Connect(1, "Orvel M10(QH-101)");
    // Injected after the phone was served, so that the single fault is left for the self test.
    // This model would run six tests; with its designator unknown it gets the list of seven.
    phone_lab::InjectFault("GetTypeDesignator", 5, PHONE_LAB_ONCE);
    HostBinary file;
    int status = -1;
    EXPECT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, nullptr), 0);
    EXPECT_EQ(phone_lab::CallCount("GetSelfTestResult"), 7);
}

TEST_F(SelfTestTest, AResultFileThatCannotBeWrittenGives101AndNothingBehind) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    ASSERT_TRUE(platform::CreateDirectory(*folder_ / kResultFile));  // a folder in the file's place
    HostBinary file(std::vector<char>{'o', 'l', 'd'});
    int status = -1;
    EXPECT_EQ(Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, nullptr), 101);
    // The phone passed and the status says so; 101 concerns the file alone.
    EXPECT_EQ(status, 1);
    // The host's buffer is not cleared when there is no file to hand over.
    EXPECT_EQ(file.BytesAsString(), "old");
    EXPECT_TRUE(platform::ListDirectory(*folder_ / kResultFile).empty());
}

TEST_F(SelfTestTest, TheOperationWaitsForAProgressHandlerThatBlocks) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    platform::Signal release;
    host.SetProgressHook([&](const testhost::ProgressReport&) { release.Wait(); });
    // -1 stands for "not returned yet". It is atomic because the caller thread writes it while
    // this one reads.
    std::atomic<int> result{-1};
    std::thread caller([&] {
        HostBinary file;
        int status = 0;
        result = Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, nullptr);
    });
    // This must stay an EXPECT: an ASSERT would return with the thread still joinable, and its
    // destructor would then end the whole process.
    EXPECT_TRUE(host.WaitForReports(1, kListenerBound));  // the handler holds the delivery
    platform::SleepMs(2000);                              // the time watched
    EXPECT_EQ(result, -1);                                // still waiting for the delivery
    // The release has to come before the join, as the caller cannot finish while the handler holds
    // the delivery.
    release.Set();
    caller.join();
    EXPECT_EQ(result, 0);
}

// Two self tests on two phones at once: the result file has one name, so
// without the module-wide lock one run can read the other's file, or find
// it deleted.
TEST_F(SelfTestTest, TwoPhonesAtOnceEachGetTheirOwnResult) {
    std::wstring first = Connect(1, "C21-1(QH-103)");
    std::wstring second = Connect(2, "Orvel M10(QH-101)");
    // Phone 2 fails at index 2 and so lists three elements where phone 1 lists seven. The two
    // files differ clearly, and a mix-up cannot go unnoticed.
    phone_lab::Phone(2).Set("self_test.2", 9);
    // Runs as close together as the file handling allows: the pauses and the
    // progress delivery shrink, the XML work does not.
    platform::SetClockFactor(1000);
    constexpr int kRounds = 200;
    std::atomic<int> ready{0};
    auto run = [&](const std::wstring& connection, std::vector<std::string>& files) {
        // Each thread counts itself in and spins until both are there, so neither gets a head
        // start of several rounds.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            HostBinary file;
            int status = 0;
            int result = Manufacturer().PhoneSelfTest(L"c", connection.c_str(), &status, &file, nullptr);
            // A failed call is stored as text such as "result 101", which the comparison after the
            // join then reports with its round. Each thread fills its own vector, so no lock is
            // needed.
            files.push_back(result == 0 ? file.BytesAsString() : "result " + std::to_string(result));
        }
    };
    std::vector<std::string> firstFiles, secondFiles;
    std::thread a([&] { run(first, firstFiles); });
    std::thread b([&] { run(second, secondFiles); });
    a.join();
    b.join();
    // The sizes are settled before the vectors are indexed below.
    ASSERT_EQ(firstFiles.size(), static_cast<std::size_t>(kRounds));
    ASSERT_EQ(secondFiles.size(), static_cast<std::size_t>(kRounds));
    HostBinary firstFile, secondFile;
    firstFile.Assign(firstFiles[0].data(), static_cast<unsigned int>(firstFiles[0].size()));
    secondFile.Assign(secondFiles[0].data(), static_cast<unsigned int>(secondFiles[0].size()));
    // Only round 0 is parsed. The later rounds must equal it byte for byte, which carries its
    // element count over to them.
    EXPECT_EQ(Elements(firstFile).size(), 7u);
    EXPECT_EQ(Elements(secondFile).size(), 3u);
    for (int i = 1; i < kRounds; ++i) {
        EXPECT_EQ(firstFiles[i], firstFiles[0]) << "round " << i;
        EXPECT_EQ(secondFiles[i], secondFiles[0]) << "round " << i;
    }
    EXPECT_FALSE(ResultFileLeft());
}

}  // namespace
}  // namespace rvx::behaviour
