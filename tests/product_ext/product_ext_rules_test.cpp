// The extended product made directly: the paths the exports never reach
// (their products serve "USB 65" to "USB 72" only) and the pure rules.
#include <gtest/gtest.h>

#include <memory>

#include "host/test_host/test_host.h"
#include "platform/platform.h"
#include "product_ext/manual_test.h"
#include "product_ext/sample_product_ext.h"
#include "progress/host_channel.h"
#include "progress/progress_reporter.h"
#include "settings_queue/settings_queue.h"
#include "tests/support/scratch_folder.h"

namespace rvx {
namespace {

using hostobj::HostBinary;
using hostobj::HostSettingsFile;
using hostobj::HostString;

// Holds the queue and the host that the products and reporters of a test point to. Both are
// members, so they outlive whatever a test body creates from them, and each test starts with an
// empty queue and no reports.
class ProductExtRules : public ::testing::Test {
protected:
    // The factor is set through a free function and not on an object, so TearDown puts it back to
    // 1 before other tests measure time.
    void SetUp() override { platform::SetClockFactor(100); }
    void TearDown() override { platform::SetClockFactor(1); }

    // A product without a phone: every phone call fails.
    std::unique_ptr<CSampleProductExt> Make(const std::wstring& connectionId) {
        // The product gets the address of the fixture's queue, so files queued before or after
        // this call are in the same queue that the test inspects.
        ProductServices services;
        services.offerSettings = &queue_;
        return std::make_unique<CSampleProductExt>(connectionId, L"", nullptr, AdapterLease{}, services);
    }
    void Queue(const wchar_t* name, const wchar_t* path) {
        // This object dies when the helper returns, so what a test later reads from the queue
        // cannot depend on it still being there.
        HostSettingsFile file(name, path);
        queue_.Queue(file);
    }

    SettingsFileQueue queue_;
    testhost::TestHostCallback host_;
};

TEST_F(ProductExtRules, TheFirstKnownConnectionReportsThePathAndNameOfTheFirstFile) {
    // Two files with different folders and names, so that a report built from the wrong entry
    // would show in the text.
    Queue(L"a.xml", L"C:\\s\\");
    Queue(L"b.xml", L"C:\\t\\");
    auto product = Make(L"USB1 31");
    HostString error(L"before");
    std::int64_t start = platform::NowMs();
    {
        // The inner block destroys the reporter before the reports are read, so no delivery from
        // it can still be on its way when the list is copied.
        ProgressReporter progress(&host_, L"caller");
        EXPECT_EQ(product->WriteQueuedSettingsFilesToPhone(&progress, &error), 0);
    }
    EXPECT_GE(platform::NowMs() - start, 10000) << "a hundred steps of 100 ms";
    EXPECT_EQ(error.Text(), L"before");
    std::vector<testhost::ProgressReport> reports = host_.Reports().Items();
    // One report a second over 10 s would give about ten, so 5 leaves room for fewer. It is an
    // ASSERT because back() below needs a report.
    ASSERT_GE(reports.size(), 5u) << "about one a second";
    for (const auto& report : reports) {
        // The connection appears without its number, and folder and file name are joined as they
        // stand: "C:\s\" and "a.xml" give "C:\s\a.xml".
        EXPECT_EQ(report.text, L"WriteQueuedSettingsFilesToPhone on USB1:C:\\s\\a.xml");
        EXPECT_EQ(report.activity, 1);
        EXPECT_EQ(report.value1, report.value2);
        EXPECT_EQ(report.callerId, L"caller");
    }
    // Steps count from 0, so the last of a hundred reports 99 and not 100.
    EXPECT_EQ(reports.back().value1, 99);
    EXPECT_EQ(queue_.Size(), 2u) << "the queue is left as it was";
}

TEST_F(ProductExtRules, TheSecondKnownConnectionReportsAFixedText) {
    Queue(L"a.xml", L"C:\\s\\");
    auto product = Make(L"USB2 32");
    {
        ProgressReporter progress(&host_, L"caller");
        EXPECT_EQ(product->WriteQueuedSettingsFilesToPhone(&progress, nullptr), 0);
    }
    ASSERT_GE(host_.Reports().Count(), 1u);
    // Neither folder nor file name appears here, although a file is queued. The null error string
    // passed above is accepted as well.
    EXPECT_EQ(host_.Reports().Items().back().text, L"WriteQueuedSettingsFilesToPhone on USB1");
    EXPECT_EQ(host_.Reports().Items().back().value1, 99);
}

TEST_F(ProductExtRules, AnEmptyQueueIs700AndAnUnknownConnection300) {
    HostString error;
    EXPECT_EQ(Make(L"USB1 31")->WriteQueuedSettingsFilesToPhone(nullptr, &error), 700);
    // The queue is checked before the connection: an unknown connection still gives 700 while
    // nothing is queued, and the error text stays empty.
    EXPECT_EQ(Make(L"USB 65")->WriteQueuedSettingsFilesToPhone(nullptr, &error), 700);
    EXPECT_EQ(error.Text(), L"");
    Queue(L"a.xml", L"p");
    // The connection must match as a whole, case included: "USB1 32" joins the halves of two known
    // ones and is still refused.
    for (const wchar_t* connection : {L"USB 65", L"USB1 32", L"usb1 31", L""}) {
        EXPECT_EQ(Make(connection)->WriteQueuedSettingsFilesToPhone(nullptr, &error), 300);
        EXPECT_EQ(error.Text(), L"ePhoneNotFound");
    }
    EXPECT_EQ(Make(L"USB1 31")->WriteQueuedSettingsFilesToPhone(nullptr, nullptr), 0) << "no reporter, no reports";
}

TEST_F(ProductExtRules, QueryPsnWithoutAConnectionIs300) {
    // The capture has to exist before the call whose debug line it is asked for.
    platform::DebugCapture debug;
    HostString out(L"before");
    EXPECT_EQ(Make(L"")->QueryPsn(&out), 300);
    EXPECT_EQ(out.Text(), L"before");
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Get Psn Error"));
    // A product whose phone cannot be reached: the read fails.
    EXPECT_EQ(Make(L"USB 65")->QueryPsn(&out), 0);
    // The failed read still returns 0 but empties the output, unlike the 300 above, which left
    // "before" in place.
    EXPECT_EQ(out.Text(), L"");
    // GetPsn turns the same unreachable phone into an error code, where QueryPsn returned 0.
    EXPECT_EQ(Make(L"USB 65")->GetPsn(&out), 301);
}

TEST_F(ProductExtRules, APhoneThatCannotBeReachedFailsTheDeviceTest) {
    platform::test::ScratchFolder folder;
    // The checks that follow are EXPECTs, which carry on after a failure, so the reset at the end
    // of the test is still reached.
    platform::SetHostExecutableFolderOverride(folder.Path());
    host_.SetDefaultAnswer(testhost::UserAnswer{0, 5, {}});
    HostChannel channel(&host_, L"c");
    std::string text = "<xml><test name=\"Vibra test\"/></xml>";
    HostBinary definitions(std::vector<char>(text.begin(), text.end())), result;
    // The call itself succeeds. The failure of the device test is told only in the result
    // document, and the user is not asked anything.
    EXPECT_EQ(Make(L"USB 65")->RunManualHardwareTest(&channel, nullptr, &definitions, &result, nullptr), 0);
    EXPECT_EQ(host_.Requests().Count(), 0u);
    EXPECT_NE(result.BytesAsString().find("<result>failed</result>"), std::string::npos) << result.BytesAsString();
    EXPECT_TRUE(platform::ListDirectory(folder.Path()).empty());
    platform::SetHostExecutableFolderOverride(L"");
}

struct Cut {
    // A std::string, because some cases hold a zero byte. Those pass their length explicitly, such
    // as 9 for four characters, the zero and four more; a plain literal would stop at the zero.
    std::string bytes;
    std::wstring text;
};

TEST(ManualTestRules, DefinitionsAreCutAfterTheLastTagAndAtAZeroByte) {
    // In "<a/>x>y" the last '>' is at index 5, so six characters stay, the stray "x>" included.
    // Text without any '>' is kept whole, and a zero byte ends the text even when more tags follow
    // it.
    const Cut cases[] = {
        {"<a/>junk", L"<a/>"},
        {"<a/>x>y", L"<a/>x>"},
        {"no tag", L"no tag"},
        {"", L""},
        {std::string("<a/>\0<b/>", 9), L"<a/>"},
        {std::string("\0<a/>", 5), L""},
        {"<a>\xe9</a>", L"<a>\u00e9</a>"},  // the ANSI code page
    };
    for (const Cut& c : cases) {
        // The bytes are handed over without a terminator, so the length must come from the binary
        // itself.
        HostBinary definitions(std::vector<char>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(DefinitionsText(&definitions), c.text) << c.bytes;
    }
    EXPECT_EQ(DefinitionsText(nullptr), L"");
}

TEST(ManualTestRules, OnlyTheExactNamesChooseVibraOrSpeaker) {
    EXPECT_EQ(DeviceTestFor(L"Vibra test").number, 0);
    EXPECT_EQ(DeviceTestFor(L"Speaker test").number, 1);
    // Different case, a trailing blank or a shortened name all fall through to number 2, the
    // choice for anything unknown.
    for (const wchar_t* other : {L"speaker test", L"Vibra test ", L"Vibra", L"Earpiece test", L""}) {
        EXPECT_EQ(DeviceTestFor(other).number, 2) << platform::WideToUtf8(other);
        EXPECT_EQ(DeviceTestFor(other).progressValue, 100);
    }
}

}  // namespace
}  // namespace rvx
