// Firmware versions offered for a phone from the packages in the package
// folder: the update information operation and the phone information's
// update check, with the two offer settings of the extended interface.
#include <algorithm>
#include <memory>

#include "formats/vpl/package_folder.h"
#include "lab/packages/package_generator.h"
#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostFirmwareVersion;
using hostobj::HostPhoneInformation;
using hostobj::HostString;
using hostobj::HostUpdateInformation;

// A firmware version as the host received it.
struct Offer {
    std::wstring id, name, variant, description;
    bool operator==(const Offer& o) const {
        return id == o.id && name == o.name && variant == o.variant && description == o.description;
    }
    // Orders by id alone, unlike operator==, so expected lists that are compared with Sorted
    // output must be written in ascending id order.
    bool operator<(const Offer& o) const { return id < o.id; }
};

// GoogleTest prints an Offer through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Offer& o) {
    return out << platform::WideToUtf8(o.id) << "|" << platform::WideToUtf8(o.name) << "|"
               << platform::WideToUtf8(o.variant) << "|" << platform::WideToUtf8(o.description);
}

// The offers in list order.
std::vector<Offer> Offers(HostUpdateInformation& update) {
    std::vector<Offer> offers;
    for (std::size_t i = 0; i < update.Versions().Size(); ++i) {
        HostFirmwareVersion* v = update.Versions().At(i);
        offers.push_back({v->Id(), v->Name(), v->Variant(), v->Description()});
    }
    return offers;
}

// Takes its own copy, so the caller's list keeps its order. Used where the order of the offers
// follows the folder listing and is not part of what the test checks.
std::vector<Offer> Sorted(std::vector<Offer> offers) {
    std::sort(offers.begin(), offers.end());
    return offers;
}

// The product code that Package writes by default, and the variant text expected in phone 1's
// offers.
constexpr wchar_t kCpcWide[] = L"059A001";

std::wstring Field(int phone, const char* key) { return platform::Utf8ToWide(phone_lab::Phone(phone).Get(key)); }

// The package folder lies under a common application data folder of the
// test's own, set before the first product fixes it.
class OfferTest : public ProductTest {
protected:
    void SetUp() override {
        common_ = std::make_unique<moduletest::ScratchFolder>(L"appdata");
        platform::SetCommonAppDataFolderOverride(common_->Path());
        packages_ = PackageFolder();
        // Checked before anything is written: if the override had not taken effect, the test would
        // create files in the machine's real application data folder.
        ASSERT_EQ(packages_, common_->Path() + kPackageFolderSuffix);
        ASSERT_TRUE(common_->MakeFolders(packages_));
        ProductTest::SetUp();
    }
    void TearDown() override {
        // The extended object exists only in tests that called SetFirmwareFilter. It goes before
        // the base class takes the module down, and the folder override is lifted last, when
        // nothing uses the folder any more.
        if (ext_) DeleteManufacturerInterfaceExt(ext_);
        ProductTest::TearDown();
        platform::ClearCommonAppDataFolderOverride();
    }

    // A VPL file naming `productCode`; its content fits any name.
    void Package(const std::wstring& name, const std::wstring& productCode = kCpcWide) const {
        std::string text = phone_lab::VplText({productCode}, {L"flash.bin"});
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(platform::WriteWholeFile(packages_ + name, text.data(), text.size())) << platform::WideToUtf8(name);
    }
    void SetFirmwareFilter(int versionFilter, int downgradeEnabled) {
        // Made on first use, so a test that never calls this runs with the settings unset (-1 and
        // -1). The values are set through this object but also govern the offers of
        // Manufacturer(), since the module's objects share one pair.
        if (!ext_) ext_ = CreateManufacturerInterfaceExt(&host);
        ASSERT_EQ(ext_->SetFirmwareFilter(nullptr, versionFilter, downgradeEnabled), 0);
    }
    // Names of the package folder's files in the system's listing order.
    std::vector<std::wstring> Listing() const {
        // Left unsorted on purpose: the merge test needs the order in which the packages are met.
        std::vector<std::wstring> names;
        for (const auto& entry : platform::ListDirectory(packages_)) names.push_back(entry.name);
        return names;
    }

    std::unique_ptr<moduletest::ScratchFolder> common_;
    std::wstring packages_;
    IPelmManufacturerExt* ext_ = nullptr;
};

// ---- GetFirmwareUpdateInfo -----------------------------------------------------

TEST_F(OfferTest, EachFittingPackageOfTheDesignatorIsOffered) {
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    // For this operation an offer's id is the designator and the version joined again:
    // QH102_059A001_V1 loses its product code and becomes id QH102_V1 with name V1, while
    // QH102_V2_S keeps both parts as V2_S.
    Package(L"QH102_059A001_V1.vpl");             // product code shape: the code leaves the version
    Package(L"QH102_V2_S.vpl");                   // version and suffix shape
    Package(L"QH103_059A001_X.vpl");              // another designator: loaded, not offered
    Package(L"QH102_19.013_001.vpl");             // never offered
    Package(L"QH102_059A001_W.vpl", L"059A002");  // another product code
    Package(L"QH102_059a001_C.vpl", L"059a001");  // differs in letter case only
    // Neither a file that is not XML nor a folder with a package's name may end the operation or
    // produce an offer; the result is still 0.
    ASSERT_TRUE(platform::WriteWholeFile(packages_ + L"QH102_junk.vpl", "not xml", 7));
    ASSERT_TRUE(platform::CreateDirectory(packages_ + L"QH102_059A001_D.vpl"));

    HostUpdateInformation update;
    update.Versions().Add(L"host", L"host", L"host", L"host");  // kept: versions are appended
    platform::DebugCapture debug;
    ASSERT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), L"Orvel M10i(QH-102)", &update, nullptr),
              0);
    std::vector<Offer> offers = Offers(update);
    // The row the host added must still be first. It is taken off before the rest is compared,
    // because sorting would mix it with the module's rows.
    ASSERT_FALSE(offers.empty());
    EXPECT_EQ(offers.front().id, L"host");
    offers.erase(offers.begin());
    EXPECT_EQ(Sorted(offers), (std::vector<Offer>{{L"QH102_V1", L"V1", kCpcWide, L"Firmware Version"},
                                                  {L"QH102_V2_S", L"V2_S", kCpcWide, L"Firmware Version"}}));
    // This operation reports 3 whatever versions it found; the values 1 and 2 come from the
    // comparison that GetPhoneInfo makes with the phone's own version.
    EXPECT_EQ(update.FirmwareUpdateRecommended(), 3);
    EXPECT_EQ(update.HighLevelUpdateSupported(), 0);
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]in the function SetFirmwareUpdateRecommended !"));
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]in the function SetHighLevelUpdateSupported !"));
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Not Load File"));
}

TEST_F(OfferTest, AVersionThatEndsAnotherPackagesTextMergesInListingOrder) {
    // The file system decides which of the two packages is listed first, and the result depends on
    // it. The test therefore reads the listing and checks the matching outcome, without sorting
    // the offers.
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    Package(L"QH102_A_B.vpl");
    Package(L"QH102_X_A.vpl");
    HostUpdateInformation update;
    ASSERT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), L"Orvel M10i(QH-102)", &update, nullptr),
              0);
    std::vector<std::wstring> listing = Listing();
    ASSERT_EQ(listing.size(), 2u);
    if (listing.front() == L"QH102_A_B.vpl") {
        // X_A's tail A is A_B's text before its last underscore: one entry, A.
        EXPECT_EQ(Offers(update), (std::vector<Offer>{{L"QH102_A", L"A", kCpcWide, L"Firmware Version"}}));
    } else {
        // In this order nothing merges: A_B ends in B, while X_A's text before its last underscore
        // is X. Both packages stay, in listing order.
        EXPECT_EQ(Offers(update), (std::vector<Offer>{{L"QH102_X_A", L"X_A", kCpcWide, L"Firmware Version"},
                                                      {L"QH102_A_B", L"A_B", kCpcWide, L"Firmware Version"}}));
    }
}

TEST_F(OfferTest, AModelTextTheModuleDoesNotServeGetsTheSampleRows) {
    // The connected phone is a served QH-102 with a fitting package, yet the model text passed by
    // the host decides: only the sample rows come back and the package is not among them.
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    Package(L"QH102_059A001_V1.vpl");
    HostUpdateInformation update;
    ASSERT_EQ(
        Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), L"SamplePhoneModel1 (PH-1)", &update, nullptr),
        0);
    EXPECT_EQ(
        Offers(update),
        (std::vector<Offer>{{L"FwID1", L"Sample Firmware v.1.0 US", L"US", L"Dummy firmware for developers"},
                            {L"FwID2", L"Sample Firmware v.1.0 Asia", L"Asia", L"Dummy firmware for developers"},
                            {L"FwID3", L"Sample Firmware v.1.1 Asia", L"Asia", L"Dummy firmware for developers"}}));
    EXPECT_EQ(update.FirmwareUpdateRecommended(), 3);
    // Both codes are read from the phone once even though the sample rows use neither, so a phone
    // that does not answer fails here too, as the next test shows.
    EXPECT_EQ(phone_lab::CallCount("GetTypeDesignator"), 1);
    EXPECT_EQ(phone_lab::CallCount("GetCPC"), 1);
}

TEST_F(OfferTest, APhoneThatDoesNotGiveItsCodesGets301AndNoVersions) {
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    Package(L"QH102_059A001_V1.vpl");
    struct Case {
        const char* call;
        const wchar_t* model;
        const wchar_t* line;
    };
    // The second row shows that the designator is read before the model text is looked at: a
    // sample model fails in the same way as a served one.
    const Case cases[] = {
        {"GetTypeDesignator", L"Orvel M10i(QH-102)", L"[ServiceModule00006] Get Phone TypeDesignator Fail! "},
        {"GetTypeDesignator", L"SamplePhoneModel1 (PH-1)", L"[ServiceModule00006] Get Phone TypeDesignator Fail! "},
        {"GetCPC", L"Orvel M10i(QH-102)", L"[ServiceModule00006] Get Phone CPC Fail!"},
    };
    for (const Case& c : cases) {
        // The fault works once, so each case uses up its own and the next starts with a phone that
        // answers. The library's code 5 is not passed on; the host gets 301.
        phone_lab::InjectFault(c.call, 5, PHONE_LAB_ONCE);
        platform::DebugCapture debug;
        HostUpdateInformation update;
        EXPECT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), c.model, &update, nullptr), 301)
            << c.call;
        // The host's version list is fetched before the failure, but nothing is added to it and no
        // other member of the update information is called.
        EXPECT_EQ(update.Calls().Texts(), std::vector<std::wstring>{L"GetFirmwareVersionList()"}) << c.call;
        EXPECT_TRUE(debug.Contains(c.line)) << c.call;
    }
    // A null update information is refused with 101, a different result from the 301 of a phone
    // that does not answer.
    EXPECT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), L"m", nullptr, nullptr), 101);
}

// The package has the right designator but a product code that is not the phone's. That counts as
// success with nothing to offer: the result is 0, and neither the recommendation nor the high
// level flag is set.
TEST_F(OfferTest, NoFittingPackageLeavesTheUpdateInformationAlone) {
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    Package(L"QH102_059A001_V1.vpl", L"OTHER");
    HostUpdateInformation update;
    EXPECT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connection.c_str(), L"Orvel M10i(QH-102)", &update, nullptr),
              0);
    EXPECT_EQ(update.Calls().Texts(), std::vector<std::wstring>{L"GetFirmwareVersionList()"});
}

// ---- GetPhoneInfo with the update check -----------------------------------------

struct OfferRow {
    // -1 in this field means that the row leaves the settings as they are, not that -1 is passed
    // to SetFirmwareFilter.
    int filter;
    int downgrade;
    // In ascending order, because the offers are sorted by id before the comparison.
    std::vector<std::wstring> offered;
};

TEST_F(OfferTest, TheOfferSettingsChooseWhatThePhoneInformationOffers) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    // The phone's 2.5 lies between the packages. With downgrades off, filter 0 drops 2.4 and keeps
    // 2.6 and 2.7, filter 1 keeps only the newest, 2.7, and filter 2 keeps all three. With
    // downgrades on, filters 0 and 1 also offer all three, as do the unset settings.
    phone_lab::Phone(1).Set("sw_version", "2.5");
    for (const wchar_t* version : {L"2.4", L"2.6", L"2.7"}) Package(std::wstring(L"QH103_") + version + L".vpl");
    const OfferRow rows[] = {
        {-1, -1, {L"2.4", L"2.6", L"2.7"}}, {0, 0, {L"2.6", L"2.7"}},
        {0, 1, {L"2.4", L"2.6", L"2.7"}},   {1, 0, {L"2.7"}},
        {1, 1, {L"2.4", L"2.6", L"2.7"}},   {2, 0, {L"2.4", L"2.6", L"2.7"}},
    };
    for (const OfferRow& row : rows) {
        // The unset row has to come first: once a pair has been set it stays for the following
        // rows, and nothing here sets it back.
        if (row.filter != -1) SetFirmwareFilter(row.filter, row.downgrade);
        platform::DebugCapture debug;
        HostPhoneInformation info;
        HostUpdateInformation update;
        int filled = -1;
        ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, &filled, &update, nullptr), 0);
        std::vector<Offer> expected;
        // Here id and name are both the bare version and the package name goes into the
        // description, whereas GetFirmwareUpdateInfo puts the package name into the id.
        for (const std::wstring& v : row.offered) expected.push_back({v, v, kCpcWide, L"QH103_" + v});
        EXPECT_EQ(Sorted(Offers(update)), expected) << row.filter << "/" << row.downgrade;
        // The text and the recommendation do not depend on the settings: they compare the newest
        // fitting package, 2.7, with the phone's 2.5, so they are the same in each row.
        EXPECT_EQ(update.UpdateText(), L"2.7");
        EXPECT_EQ(update.FirmwareUpdateRecommended(), 1);
        EXPECT_EQ(update.HighLevelUpdateSupported(), 1);
        EXPECT_EQ(filled, 1);
        // For the first row this line shows -1 for both settings, which proves that the unset
        // values reach the offer code unchanged.
        EXPECT_TRUE(debug.Contains(L"[Penalize-----] nFirmwareVersionFilter:" + std::to_wstring(row.filter) +
                                   L" nDowngradeEnabled:" + std::to_wstring(row.downgrade)));
        EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Get Phone Info All OK!"));
    }
}

TEST_F(OfferTest, APhoneOnTheNewestVersionIsNotAdvisedToUpdate) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    Package(L"QH103_2.4.vpl");
    Package(L"QH103_2.6.vpl");
    // Filter 0 without downgrades keeps versions that are not below the phone's, so the phone's
    // own version is still offered.
    SetFirmwareFilter(0, 0);
    struct Case {
        const char* phoneVersion;
        std::size_t offered;
        int recommended;
    };
    // With 2.6 on the phone, package 2.6 is offered but not advised (2). With 2.9 both packages
    // are older, so none is offered. With 2.5 the newest package is ahead of the phone, and the
    // advice becomes 1.
    for (const Case& c : {Case{"2.6", 1, 2}, Case{"2.9", 0, 2}, Case{"2.5", 1, 1}}) {
        phone_lab::Phone(1).Set("sw_version", c.phoneVersion);
        HostPhoneInformation info;
        HostUpdateInformation update;
        // A null pointer for the filled flag is accepted here; the call still returns 0 and fills
        // the update information.
        ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, nullptr, &update, nullptr), 0);
        EXPECT_EQ(update.Versions().Size(), c.offered) << c.phoneVersion;
        EXPECT_EQ(update.UpdateText(), L"2.6") << c.phoneVersion;  // names the newest even when none is offered
        EXPECT_EQ(update.FirmwareUpdateRecommended(), c.recommended) << c.phoneVersion;
    }
}

TEST_F(OfferTest, TheMajorVersionGuardOfAQh101) {
    std::wstring connection = Connect(1, "Orvel M10(QH-101)");
    Package(L"QH101_19.1.vpl");
    Package(L"QH101_19.9.vpl");
    // Major number 20 on the phone is above the 19 of both packages, so none is offered, although
    // the unset settings would let older versions through for a QH-103.
    phone_lab::Phone(1).Set("sw_version", "20.1");
    HostPhoneInformation info;
    HostUpdateInformation update;
    int filled = -1;
    ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, &filled, &update, nullptr), 0);
    EXPECT_EQ(update.Versions().Size(), 0u);
    // Unlike a QH-103 whose version is ahead of the packages, this phone gets no newest version
    // named either; the advice is 2 and the information still counts as filled.
    EXPECT_EQ(update.UpdateText(), L"");
    EXPECT_EQ(update.FirmwareUpdateRecommended(), 2);
    EXPECT_EQ(filled, 1);

    phone_lab::Phone(1).Set("sw_version", "19.0");
    // A fresh object, because versions are appended and the first one already holds the values of
    // the earlier call.
    HostUpdateInformation older;
    ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, &filled, &older, nullptr), 0);
    // With the major numbers equal the guard lets the packages through, but only the greatest is
    // kept: 19.9 is offered and 19.1 is not.
    EXPECT_EQ(Offers(older), (std::vector<Offer>{{L"19.9", L"19.9", kCpcWide, L"QH101_19.9"}}));
    EXPECT_EQ(older.FirmwareUpdateRecommended(), 1);
}

TEST_F(OfferTest, NoFittingPackageEndsThePhoneInformationWithoutAnUpdate) {
    std::wstring connection = Connect(1, "C21-1(QH-103)");
    Package(L"QH103_2.4.vpl", L"OTHER");
    platform::DebugCapture debug;
    HostPhoneInformation info;
    HostUpdateInformation update;
    // Starts at -1 so that the 0 expected below is known to have been written by the call.
    int filled = -1;
    ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connection.c_str(), 1, &info, &filled, &update, nullptr), 0);
    // The result is 0 even so; the filled flag is what tells the host that the information was not
    // completed.
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(info.Imei(), ImeiOf(1));  // the phone data stays
    EXPECT_EQ(update.Calls().Texts(), std::vector<std::wstring>{L"GetFirmwareVersionList()"});
    EXPECT_FALSE(debug.Contains(L"[ServiceModule00006]Get Phone Info All OK!"));
}

// ---- A generated package folder for two phones ------------------------------

std::vector<Offer> UpdateOffersOf(const std::vector<phone_lab::ExpectedOffer>& expected, const std::wstring& cpc) {
    std::vector<Offer> offers;
    for (const auto& e : expected)
        offers.push_back({e.typeDesignator + L"_" + e.versionText, e.versionText, cpc, L"Firmware Version"});
    return Sorted(offers);
}

std::vector<Offer> PhoneInfoOffersOf(const std::vector<phone_lab::ExpectedOffer>& expected, const std::wstring& cpc) {
    // The ids are bare version texts here, so the sorted list runs in text order of the versions.
    std::vector<Offer> offers;
    for (const auto& e : expected)
        offers.push_back({e.versionText, e.versionText, cpc, e.typeDesignator + L"_" + e.versionText});
    return Sorted(offers);
}

TEST_F(OfferTest, AGeneratedFolderOffersEachPhoneItsOwnPackages) {
    // Both phones are connected at once and share one folder, so a package offered to the wrong
    // phone would show up in the comparisons below.
    const std::wstring connections[] = {Connect(1, "Orvel M10i(QH-102)"), Connect(2, "X21-0(QH-104)")};
    std::vector<phone_lab::PackagePhone> phones;
    // Designator and product code come from the lab phones themselves, so the generated packages
    // fit whatever the phones report.
    for (int number : {1, 2}) phones.push_back({Field(number, "type_designator"), Field(number, "cpc")});
    phone_lab::GeneratedFolder written;
    ASSERT_TRUE(phone_lab::WritePackageFolder(packages_, phones, written));
    for (std::size_t i = 0; i < phones.size(); ++i) {
        const wchar_t* model = i == 0 ? L"Orvel M10i(QH-102)" : L"X21-0(QH-104)";
        // Without expected offers the comparisons would pass for a module that offers nothing.
        ASSERT_FALSE(written.offers[i].empty());
        HostUpdateInformation update;
        ASSERT_EQ(Manufacturer().GetFirmwareUpdateInfo(L"c", connections[i].c_str(), model, &update, nullptr), 0);
        EXPECT_EQ(Sorted(Offers(update)), UpdateOffersOf(written.offers[i], phones[i].cpc)) << i;

        // The phone information offers every fitting package with the default settings.
        HostPhoneInformation info;
        HostUpdateInformation phoneUpdate;
        int filled = -1;
        ASSERT_EQ(Manufacturer().GetPhoneInfo(L"c", connections[i].c_str(), 1, &info, &filled, &phoneUpdate, nullptr),
                  0);
        EXPECT_EQ(filled, 1);
        std::vector<Offer> expected = PhoneInfoOffersOf(written.offers[i], phones[i].cpc);
        if (i == 0) {
            // A QH-102 keeps only its greatest package, whose major number is not below the phone's.
            ASSERT_EQ(phoneUpdate.Versions().Size(), 1u);
            // The expected list is sorted by version text, so its last entry is the greatest
            // package.
            EXPECT_EQ(Offers(phoneUpdate).front(), expected.back());
        } else {
            EXPECT_EQ(Sorted(Offers(phoneUpdate)), expected);
        }
    }
}

}  // namespace
}  // namespace rvx::behaviour
