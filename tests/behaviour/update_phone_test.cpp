// The phone update through the main interface with lab phones: the package
// choice, the checks made before the phone is restarted, the restart, the
// flashing with its progress as the host receives it, and the outcomes.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "connections/connection_registry.h"
#include "formats/vpl/package_folder.h"
#include "lab/packages/package_generator.h"
#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostPhoneIdentifier;
using hostobj::HostPhoneInformation;
using hostobj::HostString;
using hostobj::HostUpdateInformation;

// A model without the major-version guard, so every fitting package is offered.
constexpr const char* kModel = "C21-1(QH-103)";
constexpr wchar_t kCpc[] = L"059A001";
constexpr wchar_t kFileListText[] = L" Get the file List failed!";
constexpr wchar_t kFileListLine[] = L"[ServiceModule00006]CSampleProduct::UpdatePhone: Get the file List failed! ";
constexpr wchar_t kFlashingErrorText[] = L"Flashing Some Files Error ...";
constexpr wchar_t kTimeoutText[] =
    L"Flashing timed out: the phone did not come back in flashing mode or did not finish flashing in time.";
constexpr int kFlashFiles = 12;
// Slot of the file set that the package's file i goes to.
constexpr int kSlotOfFile[kFlashFiles] = {0, 3, 1, 4, 8, 9, 5, 6, 7, 2, 11, 12};
// Lab ms between status codes when every report must reach the host: well
// above the one-second delivery delay.
constexpr int kSpacedStatusMs = 2000;
// The update announces the restart 1150 ms after "Geting PhoneInfo ... ", so
// the host receives both only when its delivery (1000 ms) is no later than
// 150 ms: at this speed that is 37 ms of real time, which a loaded machine
// keeps, where the suite's usual speed leaves 1.5 ms.
constexpr double kExactSequenceClock = 4;
// Once the flashing has begun, each report comes 2000 ms or more after the
// one before (the lab's spacing, the update's own waits), 900 ms more than
// the delivery with its grace (1100 ms): 45 ms of real time at this speed,
// more than the start keeps at kExactSequenceClock. Not raised before: the restart's own wait, begun on
// the slower clock, must end before the phone shows in flashing mode.
constexpr double kFlashingClock = 20;
constexpr wchar_t kFlashStartingText[] = L"Phone Flash is Starting...";

struct Step {
    std::wstring text;
    int value;
    bool operator==(const Step& o) const { return text == o.text && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << "(\"" << platform::WideToUtf8(s.text) << "\", " << s.value << ")";
}

std::vector<Step> Steps(const testhost::TestHostCallback& host, const std::wstring& callerId = L"c") {
    std::vector<Step> steps;
    for (const testhost::ProgressReport& report : host.Reports().Items()) {
        if (report.callerId != callerId) continue;
        EXPECT_EQ(report.activity, 1);
        EXPECT_EQ(report.value1, report.value2);
        steps.push_back({report.text, report.value1});
    }
    return steps;
}

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

// Lab phones flashed from a package folder under a common application data
// folder of the test's own.
class UpdateTest : public ProductTest {
protected:
    void SetUp() override {
        common_ = std::make_unique<moduletest::ScratchFolder>(L"appdata");
        platform::SetCommonAppDataFolderOverride(common_->Path());
        packages_ = PackageFolder();
        ASSERT_TRUE(common_->MakeFolders(packages_));
        ProductTest::SetUp();
    }
    void TearDown() override {
        ProductTest::TearDown();
        platform::ClearCommonAppDataFolderOverride();
    }

    // Lab phone `number`, a C21-1, made but not yet plugged in.
    static phone_lab::Phone Add(int number) { return phone_lab::AddPhone(number, kModel); }
    // Plugs in a phone made with Add and gives its connection once it is served.
    std::wstring Plug(int number) {
        std::size_t before = alerts.Alerts().Count();
        phone_lab::Phone(number).Attach();
        testhost::Alert alert = WaitForAlert(before + 1);
        WaitUntilRecorded(alert.id);
        return alert.id;
    }
    // Plugs in phone `number` with the generated packages of the given phones
    // (all made with Add) in the folder.
    std::wstring PlugWithPackages(int number, const std::vector<int>& phones = {1}) {
        std::vector<phone_lab::PackagePhone> owners;
        for (int phone : phones) {
            std::string cpc = phone_lab::Phone(phone).Get("cpc");
            owners.push_back({L"QH-103", platform::Utf8ToWide(cpc)});
        }
        phone_lab::GeneratedFolder written;
        EXPECT_TRUE(phone_lab::WritePackageFolder(packages_, owners, written));
        return Plug(number);
    }

    // A package of `names` (flash files written unless `write` is false).
    void Package(const std::wstring& vplFile, const std::vector<std::wstring>& names,
                 const std::wstring& productCode = kCpc, bool write = true) const {
        std::string text = phone_lab::VplText({productCode}, names);
        ASSERT_TRUE(platform::WriteWholeFile(packages_ + vplFile, text.data(), text.size()));
        if (!write) return;
        // The first file names the version: the name's text after the
        // designator, without ".vpl".
        std::size_t from = vplFile.rfind(L'_') + 1;
        std::wstring version = vplFile.substr(from, vplFile.size() - from - 4);
        for (std::size_t i = 0; i < names.size(); ++i) WriteFlashFile(names[i], i == 0 ? version : L"");
    }
    // A flash file in the folder, naming `version` when one is given.
    void WriteFlashFile(const std::wstring& name, const std::wstring& version = L"") const {
        std::string text = "flash file\n";
        if (!version.empty()) text = "version = " + Utf8(version) + "\n" + text;
        ASSERT_TRUE(platform::WriteWholeFile(packages_ + name, text.data(), text.size())) << Utf8(name);
    }
    static std::vector<std::wstring> Names(const std::wstring& stem, int count = kFlashFiles) {
        std::vector<std::wstring> names;
        for (int i = 1; i <= count; ++i) names.push_back(stem + L"_" + std::to_wstring(i) + L".bin");
        return names;
    }

    int Update(const std::wstring& connection, const std::wstring& firmwareId, HostString& error, int phone = 1,
               const std::wstring& callerId = L"c", int refurbish = 0) {
        HostPhoneIdentifier identifier(ImeiOf(phone));
        return Manufacturer().UpdatePhone(callerId.c_str(), connection.c_str(), &identifier, 0, L"", 7, refurbish,
                                          firmwareId.c_str(), L"", &error);
    }
    std::wstring SoftwareVersion(const std::wstring& connection) {
        HostPhoneInformation info;
        HostString error;
        int filled = 0;
        EXPECT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 0, &info, &filled, nullptr, &error), 0);
        return info.Firmware().Name();
    }
    // The clocks of a run whose every report must reach the host:
    // kExactSequenceClock until the host has the flashing's first report,
    // kFlashingClock from then on (raised inside that delivery, so no
    // delivery begun on the slower clock is pending).
    void UseExactSequenceClocks() {
        phone_lab::SetSharedClockFactor(kExactSequenceClock);
        host.SetProgressHook([](const testhost::ProgressReport& report) {
            if (report.text == kFlashStartingText) phone_lab::SetSharedClockFactor(kFlashingClock);
        });
    }
    static int PauseCount() { return ModuleRuntime::Instance().Connections().ListenerPauseCount(); }
    // Nothing of the flashing library is left in use.
    static void ExpectFlashingReleased() {
        EXPECT_EQ(PhoneLab_LiveFlasherCount(), 0);
        EXPECT_EQ(PhoneLab_SubscriberCount("ListenForUsb"), 0);
        EXPECT_EQ(PhoneLab_SubscriberCount("ListenMessages"), 0);
        EXPECT_EQ(PauseCount(), 0);
    }
    // The phone was never restarted, nor anything of the flashing begun.
    static void ExpectNothingStarted() {
        EXPECT_EQ(phone_lab::CallCount("RestartPhone"), 0);
        EXPECT_EQ(phone_lab::CallCount("CreateVarnUsbFlash"), 0);
        EXPECT_EQ(phone_lab::Phone(1).Get("mode"), "normal");
        EXPECT_EQ(PauseCount(), 0);
    }

    std::unique_ptr<moduletest::ScratchFolder> common_;
    std::wstring packages_;
};

// ---- a whole update ------------------------------------------------------------

// Every status code the console turns into a report, spaced so that the host
// receives each one: the stage bands, the sweep texts, the codes without a
// text of their own, and 95 once three sweeps are done.
TEST_F(UpdateTest, UpdateReportsEveryStageAndLeavesThePhoneOnItsSlotWithTheNewVersion) {
    Add(1)
        .Set("flash_script", "0, 27, 30, 37, 3, 23, 24, 38, -1, 28, 37, 36, 37, 4, 1")
        .Set("flash_status_ms", kSpacedStatusMs);
    std::wstring connection = PlugWithPackages(1);
    UseExactSequenceClocks();
    const std::wstring firmwareId = L"20.1.1_PROD";
    platform::DebugCapture debug;
    HostString error(L"before");
    std::size_t alertsBefore = alerts.Alerts().Count();

    ASSERT_EQ(Update(connection, firmwareId, error), 0);
    EXPECT_EQ(error.Text(), L"before");
    const std::wstring flashing = L"Phone is Flashing, please wait ... ";
    const std::wstring sweep = L"Phone is Flashing, please wait ...";
    EXPECT_EQ(Steps(host), (std::vector<Step>{
                               {L"Geting PhoneInfo ... ", 0},
                               {L"Restart the phone ... ", 0},
                               {kFlashStartingText, 0},
                               {L"", 0},
                               {sweep, 3},
                               {L"", 10},
                               {L"Phone Flash 2ndBoot Starting...", 10},
                               {flashing, 10},
                               {flashing, 10},
                               {flashing, 10},
                               {flashing, 10},
                               {sweep, 15},
                               {L"", 65},
                               {sweep, 92},
                               {L"", 95},
                               {L"Phone Flash 2ndBoot Finished", 95},
                               {L"Phone Flash Finished ! ", 95},
                               {L"Phone is rebooting, please wait...", 95},
                               {L"Flash Succeed, you can remove device it now! ", 100},
                           }));

    // The package's files went to their slots of the file set.
    const std::wstring stem = L"QH103_20.1.1_PROD";
    phone_lab::Phone phone(1);
    for (int i = 0; i < kFlashFiles; ++i) {
        std::wstring two = (i < 9 ? L"0" : L"") + std::to_wstring(i + 1);
        EXPECT_EQ(phone.Get("flashed_file." + std::to_string(kSlotOfFile[i])),
                  Utf8(packages_ + stem + L"_" + two + L".bin"))
            << i;
    }
    EXPECT_EQ(phone.Get("flashed_file.10"), "");
    EXPECT_EQ(phone.Get("flashed_slot.3"), "1, 0, 199229448");
    EXPECT_EQ(phone.Get("flashed_flags"), "1, 1, 0");

    // Back on its slot, never reported gone, with the package's version.
    EXPECT_EQ(alerts.Alerts().Count(), alertsBefore) << "the restart is no departure";
    EXPECT_EQ(phone.Get("connection"), Utf8(connection));
    EXPECT_EQ(SoftwareVersion(connection), firmwareId);
    ExpectFlashingReleased();
    EXPECT_EQ(phone_lab::CallCount("ListenMessages"), 1);
    EXPECT_EQ(phone_lab::CallCount("CancelListenMessages"), 1);

    for (const std::wstring& line : {
             std::wstring(L"[ServiceModule00006]nUpdateFirmware = 7\n"),
             std::wstring(L"[ServiceModule00006]bRefurbish = false"),
             firmwareId,
             packages_ + stem + L".vpl",
             std::wstring(L"[ServiceModule00006] ListenMessages !"),
             std::wstring(L"[ServiceModule00006]Flashing begining ... "),
             std::wstring(L"OrvelDevice1"),
             std::wstring(L"[ServiceModule00006]DownLoad Start !"),
             std::wstring(L"[ServiceModule00006]Flashing Ending ..."),
             std::wstring(L"\r\nEventListener::EUsbConnectedOrvelDevice1"),
             std::wstring(L"\r\nEventListener::EMessageflashing started: OrvelDevice1"),
         })
        EXPECT_TRUE(debug.Contains(line)) << Utf8(line);
}

// Status codes the console has no text for, the extremes of an int among
// them, each reported with the flashing text at the stage's own progress:
// never a value outside 0..100, and the run still ends at status 1.
TEST_F(UpdateTest, StatusCodesOutsideTheScriptGiveTheFlashingTextAndAProgressInRange) {
    Add(1)
        .Set("flash_script", "0, 99, -1, 2147483647, -2147483648, 27, 37, 1000, 1")
        .Set("flash_status_ms", kSpacedStatusMs);
    std::wstring connection = PlugWithPackages(1);
    UseExactSequenceClocks();
    HostString error;
    ASSERT_EQ(Update(connection, L"20.1.1_PROD", error), 0) << Utf8(error.Text());
    std::vector<Step> steps = Steps(host);
    for (const Step& step : steps) {
        EXPECT_GE(step.value, 0) << step;
        EXPECT_LE(step.value, 100) << step;
    }
    const std::wstring flashing = L"Phone is Flashing, please wait ... ";
    auto start = std::find(steps.begin(), steps.end(), Step{kFlashStartingText, 0});
    ASSERT_NE(start, steps.end());
    EXPECT_EQ(std::vector<Step>(start, steps.end()), (std::vector<Step>{
                                                         {kFlashStartingText, 0},
                                                         {flashing, 0},
                                                         {flashing, 0},
                                                         {flashing, 0},
                                                         {flashing, 0},
                                                         {L"", 0},
                                                         {L"", 10},
                                                         {flashing, 10},
                                                         {L"Phone Flash Finished ! ", 10},
                                                         {L"Phone is rebooting, please wait...", 95},
                                                         {L"Flash Succeed, you can remove device it now! ", 100},
                                                     }));
    ExpectFlashingReleased();
}

// The phone comes back from flashing on another serial port. The update
// succeeds; its link, on the old port, is lost, so the listener lets the
// slot go and announces the phone on its new port: a departure and an
// arrival, never a slot that stays connected to nothing.
TEST_F(UpdateTest, APhoneBackOnAnotherPortAfterFlashingLeavesAndArrivesAgain) {
    Add(1).Set("port_after_flash", 40).Set("flash_status_ms", 20);
    std::wstring connection = PlugWithPackages(1);
    std::size_t before = alerts.Alerts().Count();
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 0) << Utf8(error.Text());
    phone_lab::Phone phone(1);
    EXPECT_EQ(phone.Get("port"), "40");

    testhost::Alert departure = WaitForAlert(before + 1);
    EXPECT_EQ(departure.id, connection);
    EXPECT_EQ(departure.state, 0);
    testhost::Alert arrival = WaitForAlert(before + 2);
    EXPECT_EQ(arrival.state, 1);
    WaitUntilRecorded(arrival.id);
    EXPECT_EQ(phone.Get("connection"), Utf8(arrival.id)) << "the new link is open on the new port";
    EXPECT_EQ(SoftwareVersion(arrival.id), L"20.1.1_PROD");
    EXPECT_EQ(PhoneLab_LiveAdapterCount(), 1) << "the old port's adapter is released";
    ExpectFlashingReleased();
}

// The id GetFirmwareUpdateInfo offers (designator, "_", version) for a
// package named with the product code, TD_CPC_V.vpl: found under that name.
// The device name is longer than twenty characters and found whole.
TEST_F(UpdateTest, AnOfferedPackageNamedWithTheProductCodeIsInstalled) {
    const std::string longName = "OrvelDevice1 of the service bench, left port";
    Add(1).Set("device_name", longName).Set("flash_status_ms", 20);
    std::wstring connection = PlugWithPackages(1);
    HostUpdateInformation offers;
    ASSERT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), platform::Utf8ToWide(kModel).c_str(),
                                                   &offers, nullptr),
              0);
    const std::wstring firmwareId = L"QH103_10.1.2";
    bool offered = false;
    for (std::size_t i = 0; i < offers.Versions().Size(); ++i) offered |= offers.Versions().At(i)->Id() == firmwareId;
    ASSERT_TRUE(offered);

    HostString error;
    ASSERT_EQ(Update(connection, firmwareId, error, 1, L"c", 1), 0) << Utf8(error.Text());
    phone_lab::Phone phone(1);
    EXPECT_EQ(phone.Get("flashed_file.0"), Utf8(packages_ + L"QH103_059A001_10.1.2_01.bin"));
    EXPECT_EQ(phone.Get("flashed_flags"), "0, 1, 0") << "a refurbish run";
    EXPECT_EQ(SoftwareVersion(connection), L"10.1.2");
    ExpectFlashingReleased();
}

// An empty id takes the first offer; an id equal to a version wins over a
// description listed earlier that merely contains it ("1.0" in "QH103_11.0").
TEST_F(UpdateTest, TheVersionIsChosenExactlyBeforeBySubstring) {
    Add(1).Set("flash_status_ms", 20);
    std::wstring connection = Connect(1, kModel);
    Package(L"QH103_11.0.vpl", Names(L"v11"));
    Package(L"QH103_1.0.vpl", Names(L"v1"));
    HostPhoneInformation info;
    HostUpdateInformation offers;
    int filled = 0;
    HostString error;
    ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, &filled, &offers, &error), 0);
    ASSERT_EQ(offers.Versions().Size(), 2u);
    const std::wstring first = offers.Versions().At(0)->Name();

    ASSERT_EQ(Update(connection, L"1.0", error), 0) << Utf8(error.Text());
    EXPECT_EQ(SoftwareVersion(connection), L"1.0");
    ASSERT_EQ(Update(connection, L"", error), 0) << Utf8(error.Text());
    EXPECT_EQ(SoftwareVersion(connection), first);
    ASSERT_EQ(Update(connection, L"QH103_11.0", error), 0) << Utf8(error.Text());
    EXPECT_EQ(SoftwareVersion(connection), L"11.0");
}

// A flash file in a subfolder of the package folder, named with either
// separator, is inside it.
TEST_F(UpdateTest, FlashFilesInSubfoldersAreFlashed) {
    Add(1).Set("flash_status_ms", 20);
    std::wstring connection = Connect(1, kModel);
    ASSERT_TRUE(platform::CreateDirectory(packages_ + L"sub"));
    std::vector<std::wstring> names = Names(L"sub/a");
    names[1] = L"sub\\a_2.bin";
    Package(L"QH103_5.0.vpl", Names(L"sub/a"));
    std::string text = phone_lab::VplText({kCpc}, names);
    ASSERT_TRUE(platform::WriteWholeFile(packages_ + L"QH103_5.0.vpl", text.data(), text.size()));
    HostString error;
    ASSERT_EQ(Update(connection, L"5.0", error), 0) << Utf8(error.Text());
    std::wstring expected = packages_ + L"sub" + platform::kPathSeparator + L"a_2.bin";
    EXPECT_EQ(phone_lab::Phone(1).Get("flashed_file.3"), Utf8(expected));
}

// ---- checks before the restart ---------------------------------------------------

TEST_F(UpdateTest, AnIdNoVersionMatchesRestartsNothing) {
    Add(1);
    std::wstring connection = PlugWithPackages(1);
    platform::DebugCapture debug;
    HostString error;
    EXPECT_EQ(Update(connection, L"no such version", error), 400);
    EXPECT_EQ(error.Text(), kFileListText);
    EXPECT_TRUE(debug.Contains(kFileListLine));
    EXPECT_EQ(Steps(host), (std::vector<Step>{{L"Geting PhoneInfo ... ", 0}}));
    ExpectNothingStarted();
}

// A phone whose type designator reads QH-103 for the offers and then
// ../evil/QH-103 when the update names the package: the package name would
// follow it out of the package folder. Refused before anything is read
// there or started on the phone.
TEST_F(UpdateTest, ADesignatorThatChangesAfterTheOffersIsRefused) {
    Add(1).Set("flash_status_ms", 20);
    std::wstring connection = PlugWithPackages(1);
    const std::wstring sep(1, platform::kPathSeparator);
    const std::wstring evil = packages_ + L".." + sep + L"evil" + sep;
    ASSERT_TRUE(platform::CreateDirectory(evil));
    std::vector<std::wstring> names = Names(L"evil");
    for (std::size_t i = 0; i < names.size(); ++i) WriteFlashFile(names[i], i == 0 ? L"6.6.6" : L"");
    std::string text = phone_lab::VplText({kCpc}, names);
    ASSERT_TRUE(platform::WriteWholeFile(evil + L"QH103_20.1.1_PROD.vpl", text.data(), text.size()));
    phone_lab::Phone(1).Set("next_type_designator", "../evil/QH-103");

    platform::DebugCapture debug;
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 400);
    EXPECT_EQ(error.Text(), kFileListText);
    EXPECT_TRUE(debug.Contains(kFileListLine));
    EXPECT_TRUE(
        debug.Contains(L"[ServiceModule00006]The phone's type designator changed after the offers were read: "
                       L"../evil/QH-103"));
    EXPECT_EQ(phone_lab::Phone(1).Get("type_designator"), "../evil/QH-103") << "both reads were made";
    ExpectNothingStarted();
    EXPECT_EQ(phone_lab::Phone(1).Get("sw_version"), "10.1.1");
}

struct Refusal {
    const char* what;
    // Writes the package "QH103_9.0.vpl", offered as 9.0, or makes it unfit.
    std::function<void(UpdateTest&, const std::wstring& packages)> make;
    const wchar_t* line;  // the debug line that says why
};

class Refusals : public UpdateTest, public ::testing::WithParamInterface<Refusal> {
public:
    using UpdateTest::Names;
    using UpdateTest::Package;
    using UpdateTest::WriteFlashFile;
};

// Each package the run could not finish, or that would write what it should
// not into the phone: 400 before anything is started.
TEST_P(Refusals, RefusedBeforeThePhoneIsRestarted) {
    std::wstring connection = Connect(1, kModel);
    GetParam().make(*this, packages_);
    platform::DebugCapture debug;
    HostString error;
    EXPECT_EQ(Update(connection, L"9.0", error), 400);
    EXPECT_EQ(error.Text(), kFileListText);
    std::vector<std::wstring> lines = debug.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& l) {
        return l.rfind(GetParam().line, 0) == 0;
    })) << Utf8(GetParam().line);
    ExpectNothingStarted();
}

// A package with one listed name replaced; the other files written.
std::function<void(UpdateTest&, const std::wstring&)> WithName(int index, std::wstring name) {
    return [index, name](UpdateTest& test, const std::wstring&) {
        auto& self = static_cast<Refusals&>(test);
        std::vector<std::wstring> names = Refusals::Names(L"p");
        self.Package(L"QH103_9.0.vpl", names);
        names[static_cast<std::size_t>(index)] = name;
        self.Package(L"QH103_9.0.vpl", names, kCpc, false);
    };
}

constexpr wchar_t kOutside[] = L"[ServiceModule00006]A flash file lies outside the package folder: ";
constexpr wchar_t kUnreadable[] = L"[ServiceModule00006]A flash file cannot be read: ";

INSTANTIATE_TEST_SUITE_P(
    Packages, Refusals,
    ::testing::Values(Refusal{"ParentFolder", WithName(3, L"../p_4.bin"), kOutside},
                      Refusal{"ParentFolderBackslash", WithName(3, L"sub\\..\\..\\p_4.bin"), kOutside},
                      Refusal{"DriveLetter", WithName(0, L"C:p_1.bin"), kOutside},
                      Refusal{"Absolute", WithName(11, L"/etc/hostname"), kOutside},
                      Refusal{"AbsoluteBackslash", WithName(11, L"\\\\server\\share\\p_12.bin"), kOutside},
                      Refusal{"EmptyName", WithName(5, L""), kOutside},
                      Refusal{"MissingFile", WithName(7, L"not_there.bin"), kUnreadable},
                      Refusal{"AFolder",
                              [](UpdateTest& test, const std::wstring& packages) {
                                  ASSERT_TRUE(platform::CreateDirectory(packages + L"folder.bin"));
                                  WithName(2, L"folder.bin")(test, packages);
                              },
                              kUnreadable},
                      Refusal{"PathTooLong", WithName(4, std::wstring(240, L'x') + L".bin"),
                              L"[ServiceModule00006]A flash file path is too long for the flashing library: "},
                      Refusal{"FewerThanTwelve",
                              [](UpdateTest& test, const std::wstring&) {
                                  static_cast<Refusals&>(test).Package(L"QH103_9.0.vpl", Refusals::Names(L"p", 11));
                              },
                              L"[ServiceModule00006]The package lists fewer than twelve flash files: "},
                      // 9.0 is offered from QH103_059A001_9.0.vpl, but QH103_9.0.vpl, which
                      // the choice finds first, is another variant's.
                      Refusal{"AnotherVariantsPackage",
                              [](UpdateTest& test, const std::wstring&) {
                                  auto& self = static_cast<Refusals&>(test);
                                  self.Package(L"QH103_059A001_9.0.vpl", Refusals::Names(L"p"));
                                  self.Package(L"QH103_9.0.vpl", Refusals::Names(L"q"), L"059A999");
                              },
                              L"[ServiceModule00006]The package does not fit the phone's product code: "}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// ---- restart and flashing outcomes ----------------------------------------------------

TEST_F(UpdateTest, ARestartTimeOutStillFlashesAndKeepsItsText) {
    Add(1).Set("restart", 202).Set("flash_status_ms", 20);
    std::wstring connection = PlugWithPackages(1);
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 0);
    EXPECT_EQ(error.Text(), L"[ServiceModule00006]Restart Phone Time out Error ! Please check the Phone contect ! ");
    EXPECT_EQ(SoftwareVersion(connection), L"20.1.1_PROD");
    ExpectFlashingReleased();
}

TEST_F(UpdateTest, AFailedRestartEndsWithTheAdaptersText) {
    Add(1).Set("restart", 101).Set("restart_error", "the phone refused the restart");
    std::wstring connection = PlugWithPackages(1);
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 101);
    EXPECT_EQ(error.Text(), L"the phone refused the restart");
    EXPECT_EQ(phone_lab::CallCount("RestartPhone"), 1);
    EXPECT_EQ(phone_lab::CallCount("ListenForUsb"), 0);
    EXPECT_EQ(phone_lab::Phone(1).Get("mode"), "normal");
    ExpectFlashingReleased();
}

struct FlashFailure {
    const char* what;
    const char* key;  // a phone field, or a call to fault
    const char* value;
    const char* modeAfter;  // a run never started leaves the phone in flashing mode
};

class FlashFailures : public UpdateTest, public ::testing::WithParamInterface<FlashFailure> {};

TEST_P(FlashFailures, EndWith101AndTheFlashingErrorText) {
    phone_lab::Phone phone = Add(1).Set("flash_status_ms", 20);
    std::wstring connection = PlugWithPackages(1);
    if (GetParam().value)
        phone.Set(GetParam().key, GetParam().value);
    else
        phone_lab::InjectFault(GetParam().key, 6);
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 101);
    EXPECT_EQ(error.Text(), kFlashingErrorText);
    EXPECT_TRUE(WaitUntil([&] { return phone.Get("mode") == GetParam().modeAfter; })) << phone.Get("mode");
    if (phone.Get("mode") == "normal") {
        EXPECT_EQ(SoftwareVersion(connection), L"10.1.1");
    }
    ExpectFlashingReleased();
}

INSTANTIATE_TEST_SUITE_P(Runs, FlashFailures,
                         ::testing::Values(FlashFailure{"StatusTwoMidway", "flash_fail_after", "10", "normal"},
                                           FlashFailure{"FlashDeviceFails", "FlashDevice", nullptr, "flash"}),
                         [](const ::testing::TestParamInfo<FlashFailure>& info) { return info.param.what; });

// The wait's bound (flash_wait_seconds) runs out: the console is given up,
// a run it started is closed, the counts are back, and the host learns why.
struct Stall {
    const char* what;
    const char* key;
    const char* value;
    int closes;  // CloseDevice calls: 1 when flashing had begun
};

// Updates whose flashing wait is 30 seconds.
class ShortFlashWait : public UpdateTest {
protected:
    void SetUp() override {
        module_ = std::make_unique<moduletest::ScratchFolder>(L"module");
        module_->Write(L"service_module.cfg", "flash_wait_seconds = 30\n");
        UseModuleFolder(platform::WithTrailingSeparator(module_->Path()));
        UpdateTest::SetUp();
    }
    std::unique_ptr<moduletest::ScratchFolder> module_;
};

class Stalls : public ShortFlashWait, public ::testing::WithParamInterface<Stall> {};

TEST_P(Stalls, TheBoundEndsTheWait) {
    Add(1).Set(GetParam().key, GetParam().value);
    std::wstring connection = PlugWithPackages(1);
    platform::DebugCapture debug;
    HostString error;
    std::int64_t start = platform::NowMs();
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 101);
    EXPECT_GE(platform::NowMs() - start, 30000);
    EXPECT_EQ(error.Text(), kTimeoutText);
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Flashing Time out Error ! "));
    EXPECT_EQ(phone_lab::CallCount("CloseDevice"), GetParam().closes);
    EXPECT_EQ(phone_lab::CallCount("CancelListenMessages"), 1);
    ExpectFlashingReleased();
}

INSTANTIATE_TEST_SUITE_P(Phones, Stalls,
                         ::testing::Values(Stall{"NeverInFlashingMode", "flash_appears", "0", 0},
                                           Stall{"UnderAnotherDeviceName", "flash_device_name", "OrvelDevice9", 0},
                                           Stall{"FlashingNeverEnds", "flash_status_ms", "3600000", 1},
                                           Stall{"AScriptWithoutAnEndCode", "flash_script", "0, 27, 99, 37", 1}),
                         [](const ::testing::TestParamInfo<Stall>& info) { return info.param.what; });

// One failed attempt to list or open the flash port is tried again by the
// console itself, without another USB notice: the update still succeeds,
// long before the flashing wait would run out.
class OneFailedAttempt : public UpdateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OneFailedAttempt, IsTriedAgainWithoutANewNotice) {
    Add(1);
    std::wstring connection = PlugWithPackages(1);
    phone_lab::InjectFault(GetParam(), 6);
    HostString error;
    EXPECT_EQ(Update(connection, L"20.1.1_PROD", error), 0) << Utf8(error.Text());
    EXPECT_EQ(phone_lab::CallCount(GetParam()), 2);
    EXPECT_EQ(SoftwareVersion(connection), L"20.1.1_PROD");
    ExpectFlashingReleased();
}

INSTANTIATE_TEST_SUITE_P(Calls, OneFailedAttempt, ::testing::Values("GetPortInfo", "OpenDevice"));

// ---- a second call on the phone during its update ----------------------------------------

// What a second call on the phone gives while its update runs.
struct SecondCall {
    std::string mode;  // the lab phone's mode meanwhile
    int info;          // GetPhoneInfo
    std::wstring model;
    int status;  // GetPhoneStatus with the phone's IMEI
    bool operator==(const SecondCall& o) const {
        return mode == o.mode && info == o.info && model == o.model && status == o.status;
    }
};

std::ostream& operator<<(std::ostream& out, const SecondCall& c) {
    return out << "(" << c.mode << ": GetPhoneInfo " << c.info << " \"" << Utf8(c.model) << "\", GetPhoneStatus "
               << c.status << ")";
}

// Each call makes a product of its own, so a second call on the phone while
// its update runs is never refused as busy (200): it answers what the phone
// gives at that moment. The host's progress handler holds the update twice
// while the test calls from its own thread: with the phone away in flashing
// mode (302, as for an empty slot, and no model), and with the phone back in
// normal mode while the update is still finishing (0).
TEST_F(UpdateTest, ASecondCallDuringTheUpdateAnswersWhatThePhoneGivesNeverBusy) {
    // Long gaps between the codes keep the phone in flashing mode meanwhile.
    Add(1).Set("flash_script", "0, 27, 37, 1").Set("flash_status_ms", 20000);
    std::wstring connection = PlugWithPackages(1);

    // The handler holds the update once while the phone is flashed and once
    // when it is back in normal mode after that (the update's last report
    // reaches the host before the update returns, so that moment comes).
    std::mutex lock;
    std::condition_variable changed;
    std::string heldMoment;  // what the handler holds the update at; empty when it holds nothing
    std::set<std::string> momentsHeld;
    host.SetProgressHook([&](const testhost::ProgressReport& report) {
        if (report.callerId != L"update") return;
        std::string mode = phone_lab::Phone(1).Get("mode");
        std::unique_lock<std::mutex> guard(lock);
        bool back = mode == "normal" && momentsHeld.count("flashing") == 1;
        if ((mode != "flashing" && !back) || !momentsHeld.insert(mode).second) return;
        heldMoment = mode;
        changed.notify_all();
        changed.wait(guard, [&] { return heldMoment.empty(); });
    });
    HostString updateError;
    int updated = -1;
    std::thread update([&] { updated = Update(connection, L"20.1.1_PROD", updateError, 1, L"update"); });

    std::vector<SecondCall> calls;
    for (int moment = 0; moment < 2; ++moment) {
        std::unique_lock<std::mutex> guard(lock);
        if (!changed.wait_for(guard, std::chrono::seconds(60), [&] { return !heldMoment.empty(); })) break;
        guard.unlock();
        HostPhoneInformation info;
        HostString error;
        int filled = 0;
        SecondCall call{phone_lab::Phone(1).Get("mode"), 0, L"", 0};
        call.info = Manufacturer().GetPhoneInfo(L"second", connection.c_str(), 0, &info, &filled, nullptr, &error);
        call.model = info.PhoneModel();
        HostPhoneIdentifier identifier(ImeiOf(1));
        call.status =
            Manufacturer().GetPhoneStatus(L"second", connection.c_str(), &identifier, nullptr, nullptr, nullptr);
        calls.push_back(call);
        guard.lock();
        heldMoment.clear();
        changed.notify_all();
    }
    update.join();
    host.SetProgressHook(nullptr);

    EXPECT_EQ(updated, 0) << Utf8(updateError.Text());
    EXPECT_EQ(calls, (std::vector<SecondCall>{{"flashing", 302, L"", 302}, {"normal", 0, L"C21-1(QH-103)", 0}}));
}

// ---- two phones at once ----------------------------------------------------------------

// Overlapping flashing phases share one subscription of the debug console;
// neither restart is a departure; each phone's stages reach only its caller.
TEST_F(UpdateTest, TwoUpdatesAtOnceShareTheDebugConsole) {
    Add(1).Set("flash_script", "0, 3, 4, 1").Set("flash_status_ms", 3000);
    Add(2).Set("flash_script", "0, 5, 6, 1").Set("flash_status_ms", 3000);
    std::wstring first = PlugWithPackages(1, {1, 2});
    std::wstring second = Plug(2);
    std::size_t alertsBefore = alerts.Alerts().Count();

    HostString firstError, secondError;
    int firstResult = -1, secondResult = -1;
    std::thread other([&] { secondResult = Update(second, L"20.2.1_PROD", secondError, 2, L"two"); });
    firstResult = Update(first, L"20.1.1_PROD", firstError, 1, L"one");
    other.join();

    EXPECT_EQ(firstResult, 0) << Utf8(firstError.Text());
    EXPECT_EQ(secondResult, 0) << Utf8(secondError.Text());
    EXPECT_EQ(phone_lab::CallCount("ListenMessages"), 1);
    EXPECT_EQ(phone_lab::CallCount("CancelListenMessages"), 1);
    EXPECT_EQ(alerts.Alerts().Count(), alertsBefore);
    ExpectFlashingReleased();
    auto texts = [&](const std::wstring& caller) {
        std::vector<std::wstring> seen;
        for (const Step& step : Steps(host, caller)) seen.push_back(step.text);
        return seen;
    };
    std::vector<std::wstring> one = texts(L"one"), two = texts(L"two");
    EXPECT_NE(std::find(one.begin(), one.end(), L"Phone Flash 2ndBoot Starting..."), one.end());
    EXPECT_EQ(std::find(one.begin(), one.end(), L"Phone Flash ExtMemInit Starting..."), one.end());
    EXPECT_NE(std::find(two.begin(), two.end(), L"Phone Flash ExtMemInit Starting..."), two.end());
    EXPECT_EQ(std::find(two.begin(), two.end(), L"Phone Flash 2ndBoot Starting..."), two.end());
    EXPECT_EQ(SoftwareVersion(first), L"20.1.1_PROD");
    EXPECT_EQ(SoftwareVersion(second), L"20.2.1_PROD");
}

// The package a lab phone was flashed with last: its first flash file's path.
std::string FlashedPackage(int phone) { return phone_lab::Phone(phone).Get("flashed_file.0"); }

// Two phones whose flash ports carry one device name are updated at once,
// the later one quicker to reach flashing mode: the port list cannot tell
// them apart, so the later update waits until the earlier one holds its
// phone's port. Each phone gets its own package, or the later update gives
// up with the time-out text; never the other's.
TEST_F(UpdateTest, TwoPhonesOfOneFlashDeviceNameAreNeverCrossFlashed) {
    // The mapping's device name, which the flash port's name follows.
    Add(1).Set("device_name", "OrvelDevice").Set("flash_appear_ms", 100);
    Add(2).Set("device_name", "OrvelDevice").Set("flash_appear_ms", 100000);
    std::wstring first = PlugWithPackages(1, {1, 2});
    std::wstring second = Plug(2);

    HostString firstError, secondError;
    int firstResult = -1, secondResult = -1;
    std::thread earlier([&] { secondResult = Update(second, L"20.2.1_PROD", secondError, 2, L"two"); });
    // The later update starts once the earlier one restarts its phone, so
    // its phone would reach flashing mode first.
    EXPECT_TRUE(WaitUntil([] { return phone_lab::CallCount("RestartPhone", 2) > 0; }));
    firstResult = Update(first, L"20.1.1_PROD", firstError, 1, L"one");
    earlier.join();

    EXPECT_EQ(secondResult, 0) << Utf8(secondError.Text());
    EXPECT_NE(FlashedPackage(2).find("QH103_20.2.1_PROD"), std::string::npos) << FlashedPackage(2);
    EXPECT_EQ(FlashedPackage(1).find("QH103_20.2.1_PROD"), std::string::npos) << FlashedPackage(1);
    if (firstResult == 0) {
        EXPECT_NE(FlashedPackage(1).find("QH103_20.1.1_PROD"), std::string::npos) << FlashedPackage(1);
    } else {
        EXPECT_EQ(firstResult, 101);
        EXPECT_EQ(firstError.Text(), kTimeoutText);
    }
    ExpectFlashingReleased();
}

// The earlier phone of the name never comes back in flashing mode, so the
// later update cannot tell its own phone from it: it gives up with the
// time-out text before it restarts its phone (the earlier update, whose
// restart alone takes five minutes, is still waiting then). The later update
// must reach its turn within that restart: on a loaded machine its first
// steps took more than the minute (0.6 s of real time) that was allowed.
TEST_F(ShortFlashWait, TheLaterPhoneOfANameIsNotRestartedWhileTheEarlierOneIsUnclaimed) {
    constexpr int kEarlierRestartMs = 300000;
    Add(1).Set("device_name", "OrvelDevice");
    Add(2).Set("device_name", "OrvelDevice").Set("flash_appears", "0").Set("restart_ms", kEarlierRestartMs);
    std::wstring first = PlugWithPackages(1, {1, 2});
    std::wstring second = Plug(2);
    platform::DebugCapture debug;

    HostString firstError, secondError;
    int secondResult = -1;
    std::thread earlier([&] { secondResult = Update(second, L"20.2.1_PROD", secondError, 2, L"two"); });
    EXPECT_TRUE(WaitUntil([] { return phone_lab::CallCount("RestartPhone", 2) > 0; }));
    EXPECT_EQ(Update(first, L"20.1.1_PROD", firstError, 1, L"one"), 101);
    EXPECT_EQ(firstError.Text(), kTimeoutText);
    EXPECT_TRUE(debug.Contains(
        L"[ServiceModule00006]Another phone of this flash device name did not open its port in time ! "));
    EXPECT_EQ(phone_lab::CallCount("RestartPhone", 1), 0);
    EXPECT_EQ(phone_lab::Phone(1).Get("mode"), "normal");
    earlier.join();
    EXPECT_EQ(secondResult, 101);
    EXPECT_EQ(secondError.Text(), kTimeoutText);
    ExpectFlashingReleased();
}

}  // namespace
}  // namespace rvx::behaviour
