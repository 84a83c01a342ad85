// Backup, restore and the phone settings through the main interface, with
// the reports as the host receives them.
#include <memory>

#include "connections/connection_registry.h"
#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostBinary;
using hostobj::HostPhoneIdentifier;
using hostobj::HostString;
using hostobj::HostStringList;

// Calls backup, restore and the settings reads and writes on Manufacturer() for one connected
// phone and checks return codes, out objects and progress reports. The fixture connects the phone
// in slot 1 and makes a scratch folder the current directory, where the tests place the settings
// files. Reports pile up in host across calls until ClearReports, so a test that checks a later
// call on its own has to clear them first. Out objects often start with a marker value, which
// shows whether a call wrote to them. Backup and restore both deliver the three sample strings
// below.
const std::vector<std::wstring> kSampleContent = {L"xxx", L"yyy", L"zzz"};

// The two settings files live in the current directory: each test has one
// of its own.
class UserDataTest : public ProductTest {
protected:
    // The folder has to exist before it can be entered, and the test stops if entering fails,
    // since the settings files would then be looked for in some other directory.
    void SetUp() override {
        ProductTest::SetUp();
        folder_ = std::make_unique<moduletest::ScratchFolder>(L"cwd");
        inFolder_ = std::make_unique<platform::test::CurrentDirectoryIn>(folder_->Path());
        ASSERT_TRUE(inFolder_->Entered());
        connection_ = Connect(1, "C21-1(QH-103)");
        id_ = std::make_unique<HostPhoneIdentifier>(ImeiOf(1));
    }
    void TearDown() override {
        // Leaves the scratch folder while it still exists; folder_ itself goes later with the
        // fixture, and Windows will not remove a directory that is a process's current one.
        inFolder_.reset();
        ProductTest::TearDown();
    }
    const wchar_t* Connection() const { return connection_.c_str(); }
    HostPhoneIdentifier* Id() { return id_.get(); }

    // Every report the host received has this activity and text, values
    // equal and rising, the last `lastValue`.
    void ExpectReports(int activity, const std::wstring& text, int lastValue) {
        auto reports = host.Reports().Items();
        // Stops here on an empty list, because back() below would be undefined.
        ASSERT_FALSE(reports.empty());
        // Starts below zero so a first report of 0 passes. Repeats pass too: 0, 40, 40, 100 is
        // accepted, while 40 followed by 30 fails.
        int previous = -1;
        for (const testhost::ProgressReport& report : reports) {
            EXPECT_EQ(report.callerId, L"caller");
            EXPECT_EQ(report.activity, activity);
            EXPECT_EQ(report.text, text);
            EXPECT_EQ(report.value1, report.value2);
            EXPECT_GE(report.value1, previous);
            previous = report.value1;
        }
        EXPECT_EQ(reports.back().value1, lastValue);
    }

    // Declared before inFolder_ because members are destroyed in reverse order: the current
    // directory is left before its folder goes, even if TearDown never ran.
    std::unique_ptr<moduletest::ScratchFolder> folder_;
    std::unique_ptr<platform::test::CurrentDirectoryIn> inFolder_;
    // Owns the characters Connection() points to, so it must not change while a call uses that
    // pointer.
    std::wstring connection_;
    std::unique_ptr<HostPhoneIdentifier> id_;
};

TEST_F(UserDataTest, BackupReportsChecksThenBacksUpToAHundred) {
    HostStringList list;
    HostString backupId, error(L"before");
    std::int64_t start = platform::NowMs();
    ASSERT_EQ(Manufacturer().BackupUserData(L"caller", Connection(), Id(), 7, nullptr, &list, &backupId, &error), 0);
    // The waits add up to 1000 + 101 * 200 = 21200 ms; the bound sits one 200 ms step lower.
    EXPECT_GE(platform::NowMs() - start, 21000);  // 1000 ms, then 101 times 200 ms
    EXPECT_EQ(list.Items(), kSampleContent);
    EXPECT_EQ(error.Text(), L"before");
    std::wstring id = backupId.Text();
    // At least one character must follow the prefix: for a bare "BID" the digit search below would
    // find nothing wrong and pass.
    ASSERT_GT(id.size(), 3u);
    EXPECT_EQ(id.substr(0, 3), L"BID");
    EXPECT_EQ(id.find_first_not_of(L"0123456789", 3), std::wstring::npos) << platform::WideToUtf8(id);

    // About one delivery a second over 21 s: the checking report may be
    // overtaken, the backup reports rise to 100.
    auto reports = host.Reports().Items();
    // Far fewer than the roughly 21 expected, so slow delivery does not fail the test.
    ASSERT_GE(reports.size(), 5u);
    std::wstring checking = Manufacturer().LocaleTable().GetOrKey(L"Checking Phone State......");
    std::wstring backingUp = Manufacturer().LocaleTable().GetOrKey(L"ACTIVITY_BACKING_UP_USER_DATA_STR");
    int previous = -1;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const testhost::ProgressReport& report = reports[i];
        // This report may be missing, but if present it must come first. Skipping the rest keeps
        // its value out of the rising sequence.
        if (report.activity == 1) {
            EXPECT_EQ(i, 0u);
            EXPECT_EQ(report.text, checking);
            EXPECT_EQ(report.value1, 0);
            continue;
        }
        EXPECT_EQ(report.activity, 303);
        EXPECT_EQ(report.text, backingUp);
        EXPECT_EQ(report.value1, report.value2);
        EXPECT_GE(report.value1, previous);
        previous = report.value1;
    }
    EXPECT_EQ(reports.back().value1, 100);
}

TEST_F(UserDataTest, BackupWithoutADeviceNameForTheConnection) {
    // The connection table's name of the phone's slot: none, or "*".
    for (const wchar_t* name : {L"", L"*"}) {
        ModuleRuntime::Instance().Connections().SetConnected(connection_, name);
        // Each pass counts its own reports; without this the second name would see two.
        host.ClearReports();
        HostStringList list;
        HostString backupId(L"none"), error;
        EXPECT_EQ(Manufacturer().BackupUserData(L"caller", Connection(), Id(), 0, nullptr, &list, &backupId, &error),
                  101);
        EXPECT_EQ(error.Text(), L"Check connected port Fail,be sure phone was connected.");
        EXPECT_TRUE(list.Items().empty());
        EXPECT_EQ(backupId.Text(), L"none");
        EXPECT_EQ(host.Reports().Count(), 1u);  // only the checking report
    }
}

TEST_F(UserDataTest, BackupWithNullOutObjects) {
    EXPECT_EQ(Manufacturer().BackupUserData(L"caller", Connection(), Id(), 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(UserDataTest, RestoreReportsAHundredTimesAHundred) {
    HostStringList list({L"kept"});
    ASSERT_EQ(Manufacturer().RestoreUserData(L"caller", Connection(), Id(), L"any", nullptr, &list, nullptr), 0);
    // Restore appends to the host's list and keeps what it already held.
    EXPECT_EQ(list.Items(), (std::vector<std::wstring>{L"kept", L"xxx", L"yyy", L"zzz"}));
    ExpectReports(304, Manufacturer().LocaleTable().GetOrKey(L"ACTIVITY_RESTORING_USER_DATA_STR"), 100);
    // ExpectReports would also accept values that climb to 100; here each one must be exactly 100.
    for (const auto& report : host.Reports().Items()) EXPECT_EQ(report.value1, 100);
}

TEST_F(UserDataTest, SettingsDefinitionsAndDefaultValuesComeFromTheCurrentDirectory) {
    folder_->Write(L"SettingsDefinitions.xml", "<definitions>\n</definitions>");
    folder_->Write(L"SettingsDefaultValues.xml", "<defaults/>");
    std::wstring custom1 = Manufacturer().LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR");

    HostBinary definitions, defaults;
    ASSERT_EQ(Manufacturer().GetSettingsDefinitions(L"caller", Connection(), Id(), 0, &definitions, &defaults, nullptr),
              0);
    EXPECT_EQ(definitions.BytesAsString(), "<definitions>\n</definitions>");  // byte for byte
    // With 0 as the fourth argument the default values are left out; the same call with 1 below
    // fills them.
    EXPECT_TRUE(defaults.Bytes().empty());
    ExpectReports(1, custom1, 100);

    ASSERT_EQ(Manufacturer().GetSettingsDefinitions(L"caller", Connection(), Id(), 1, &definitions, &defaults, nullptr),
              0);
    EXPECT_EQ(defaults.BytesAsString(), "<defaults/>");

    HostBinary onlyDefaults;
    // Drops the reports of both earlier calls: after their final 100, any lower value from the
    // next call would break the rising check.
    host.ClearReports();
    ASSERT_EQ(Manufacturer().GetSettingsDefaultValues(L"caller", Connection(), Id(), 0, &onlyDefaults, nullptr), 0);
    EXPECT_EQ(onlyDefaults.BytesAsString(), "<defaults/>");
    ExpectReports(1, custom1, 100);
}

TEST_F(UserDataTest, MissingBinariesGive201MissingFilesChangeNothing) {
    HostBinary defaults(std::vector<char>{'d'}), definitions(std::vector<char>{'k'});
    // A null definitions binary: 201 and the default values are not read.
    folder_->Write(L"SettingsDefaultValues.xml", "<defaults/>");
    EXPECT_EQ(Manufacturer().GetSettingsDefinitions(L"caller", Connection(), Id(), 1, nullptr, &defaults, nullptr),
              201);
    // The marker survives although the file exists and the argument 1 asks for it.
    EXPECT_EQ(defaults.BytesAsString(), "d");
    EXPECT_EQ(Manufacturer().GetSettingsDefaultValues(L"caller", Connection(), Id(), 0, nullptr, nullptr), 201);
    // No definitions file, and a folder where the default values file should be.
    ASSERT_TRUE(platform::RemoveFile(*folder_ / L"SettingsDefaultValues.xml"));
    // A folder takes the file's name, so the name exists but has no content to read; the calls
    // still return 0 and leave the binaries as they were.
    ASSERT_TRUE(platform::CreateDirectory(*folder_ / L"SettingsDefaultValues.xml"));
    EXPECT_EQ(Manufacturer().GetSettingsDefinitions(L"caller", Connection(), Id(), 1, &definitions, &defaults, nullptr),
              0);
    EXPECT_EQ(definitions.BytesAsString(), "k");
    EXPECT_EQ(defaults.BytesAsString(), "d");
    EXPECT_EQ(Manufacturer().GetSettingsDefaultValues(L"caller", Connection(), Id(), 0, &defaults, nullptr), 0);
    EXPECT_EQ(defaults.BytesAsString(), "d");
}

TEST_F(UserDataTest, WriteSettingsNeedsData) {
    HostBinary empty;
    EXPECT_EQ(Manufacturer().WriteSettings(L"caller", Connection(), Id(), &empty, nullptr), 700);
    EXPECT_EQ(Manufacturer().WriteSettings(L"caller", Connection(), Id(), nullptr, nullptr), 700);
    // Neither refused call reported anything, so the check at the end sees the reports of the
    // accepted call alone.
    EXPECT_EQ(host.Reports().Count(), 0u);
    HostBinary data(std::vector<char>{'s'});
    EXPECT_EQ(Manufacturer().WriteSettings(L"caller", Connection(), Id(), &data, nullptr), 0);
    ExpectReports(1, Manufacturer().LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM2_STR"), 100);
}

}  // namespace
}  // namespace rvx::behaviour
