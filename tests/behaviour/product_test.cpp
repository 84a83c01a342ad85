// The product of a served phone: made per call, its busy flag, and the
// identity check that guards the operations on the phone the host named.
#include <functional>
#include <thread>

#include "connections/connection_registry.h"
#include "formats/vpl/package_folder.h"
#include "module/core/product_factory.h"
#include "product/product.h"
#include "tests/behaviour/product_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostBinary;
using hostobj::HostPhoneIdentifier;
using hostobj::HostString;
using hostobj::HostStringList;

// The text a refused identity puts in the host's error string; BackupUserData has a text of its
// own, given in the operations table below.
constexpr wchar_t kNotIdentified[] = L"Failed to identify connected phone";

TEST_F(ProductTest, TheBusyFlagAllowsOneOperationAtATime) {
    std::wstring connection = Connect(1);
    platform::DebugCapture debug;
    std::unique_ptr<CProduct> product =
        ModuleRuntime::Instance().Factory().MakeProduct(connection, nullptr, nullptr, L"");
    // The product is dereferenced below, so a null one must end the test here.
    ASSERT_TRUE(product);
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Create DataAdapter object Succeed! "));
    // The first begin takes the flag (0). The second finds it taken (200) and leaves the first
    // holder in place, so one end is enough to clear it (0). A further end has nothing to clear
    // (101), and that refusal does no harm: the next begin gets 0 again.
    EXPECT_EQ(product->BeginOperation(), 0);
    EXPECT_EQ(product->BeginOperation(), 200);
    EXPECT_EQ(product->EndOperation(), 0);
    EXPECT_EQ(product->EndOperation(), 101);
    EXPECT_EQ(product->BeginOperation(), 0);
}

TEST_F(ProductTest, PhoneStatusOfTheIdentifiedPhone) {
    std::wstring connection = Connect(1);
    // A second phone is attached so that its IMEI belongs to a phone that is really present. It is
    // still refused, because the claim is compared with the phone on the named connection and not
    // with whatever is plugged in.
    Arrive(2, "C21-1(QH-103)");
    struct Case {
        std::wstring id1;
        int result;
    };
    // The match is on the whole text: the right IMEI gives 0, while another phone's IMEI, an empty
    // one, one with a trailing space and one without its first digit all give 301.
    const Case cases[] = {
        {ImeiOf(1), 0}, {ImeiOf(2), 301}, {L"", 301}, {ImeiOf(1) + L" ", 301}, {ImeiOf(1).substr(1), 301},
    };
    for (const Case& c : cases) {
        HostPhoneIdentifier id(c.id1);
        HostString error(L"before");
        int first = -1, second = -1;
        EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, &first, &second, &error), c.result)
            << platform::WideToUtf8(c.id1);
        // Success gives this lab phone's 123 and 456. A refusal leaves the caller's variables
        // alone, which the starting value -1 makes visible.
        EXPECT_EQ(first, c.result == 0 ? 123 : -1);
        EXPECT_EQ(second, c.result == 0 ? 456 : -1);
        // The error text is written on refusal only; after a success the host still finds its own
        // "before".
        EXPECT_EQ(error.Text(), c.result == 0 ? L"before" : kNotIdentified);
    }
}

TEST_F(ProductTest, NoIdentifierOrAnUnreadableImeiIdentifiesNothing) {
    std::wstring connection = Connect(1);
    HostString error;
    // A null identifier is refused like a wrong one, before the null out-pointers can matter.
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), nullptr, nullptr, nullptr, &error), 301);
    EXPECT_EQ(error.Text(), kNotIdentified);
    // Null out-pointers are skipped.
    HostPhoneIdentifier id(ImeiOf(1));
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), nullptr, nullptr, nullptr, nullptr), 301);

    // The fault hits one IMEI read. The same call with the same identifier is refused with 301 and
    // then succeeds, so a failed read is not remembered against the phone.
    phone_lab::InjectFault("GetIMEINumber", 5, PHONE_LAB_ONCE);
    int first = -1;
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, &first, nullptr, &error), 301);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, &first, nullptr, &error), 0);
}

TEST_F(ProductTest, APhoneSwappedOnTheSameSlotIsNotTheOneTheHostIdentified) {
    std::wstring connection = Connect(1);
    HostPhoneIdentifier first(ImeiOf(1));
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &first, nullptr, nullptr, nullptr), 0);
    phone_lab::Phone(1).Detach();
    // The removal has to be through before the next phone attaches, since the test needs phone 2
    // to take over the same slot.
    WaitForAlert(2);
    // Both phones get the same connection id, so the id cannot tell them apart; the IMEI is what
    // exposes the swap.
    EXPECT_EQ(Connect(2), connection);
    HostString error;
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &first, nullptr, nullptr, &error), 301);
    EXPECT_EQ(error.Text(), kNotIdentified);
    HostPhoneIdentifier second(ImeiOf(2));
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &second, nullptr, nullptr, nullptr), 0);
}

// Every operation that checks the phone stops at a refused identity with
// 301, reports nothing (the backup's first report precedes its check) and
// fills nothing.
void ExpectEveryCheckingOperationRefuses(CPelmManufacturer& m, testhost::TestHostCallback& host,
                                         const std::wstring& connection, HostPhoneIdentifier& identifier) {
    const wchar_t* c = connection.c_str();
    HostStringList list;
    // WriteSettings takes `second` as input while the two settings getters take it as output. It
    // starts as "x", and finding "x" again after the loop shows that no getter filled it.
    HostBinary first, second(std::vector<char>{'x'});
    HostString backupId, error;
    int a = -1, b = -1;
    struct Operation {
        const char* name;
        std::function<int()> call;
        const wchar_t* errorText;
        std::size_t reports;
    };
    // The calls capture by reference and share the out-parameters declared above, so the checks
    // after the loop cover all the operations together. A new operation that checks the phone
    // belongs in this table.
    const Operation operations[] = {
        {"GetPhoneStatus", [&] { return m.GetPhoneStatus(L"c", c, &identifier, &a, &b, &error); }, kNotIdentified, 0},
        {"BackupUserData", [&] { return m.BackupUserData(L"c", c, &identifier, 0, nullptr, &list, &backupId, &error); },
         L"Check phone Fail,be sure phone was connected.", 1},
        {"RestoreUserData", [&] { return m.RestoreUserData(L"c", c, &identifier, L"x", nullptr, &list, &error); },
         kNotIdentified, 0},
        {"UpdatePhone", [&] { return m.UpdatePhone(L"c", c, &identifier, 0, L"", 7, 0, L"", L"", &error); },
         kNotIdentified, 0},
        {"GetSettingsDefinitions",
         [&] { return m.GetSettingsDefinitions(L"c", c, &identifier, 1, &first, &second, &error); }, kNotIdentified, 0},
        {"GetSettingsDefaultValues",
         [&] { return m.GetSettingsDefaultValues(L"c", c, &identifier, 0, &second, &error); }, kNotIdentified, 0},
        {"WriteSettings", [&] { return m.WriteSettings(L"c", c, &identifier, &second, &error); }, kNotIdentified, 0},
    };
    for (const Operation& operation : operations) {
        // Reports and error text are reset per operation; otherwise a leftover from the previous
        // one could satisfy or break the checks.
        host.ClearReports();
        error.SetText(L"");
        EXPECT_EQ(operation.call(), 301) << operation.name;
        EXPECT_EQ(error.Text(), operation.errorText) << operation.name;
        EXPECT_EQ(host.Reports().Count(), operation.reports) << operation.name;
    }
    EXPECT_EQ(a, -1);
    EXPECT_TRUE(list.Items().empty());
    EXPECT_EQ(backupId.Text(), L"");
    EXPECT_TRUE(first.Bytes().empty());
    EXPECT_EQ(second.BytesAsString(), "x");
}

TEST_F(ProductTest, EveryCheckingOperationRefusesAnotherPhonesImei) {
    std::wstring connection = Connect(1);
    Arrive(2, "X21-0(QH-104)");
    HostPhoneIdentifier other(ImeiOf(2));
    ExpectEveryCheckingOperationRefuses(Manufacturer(), host, connection, other);
}

// An empty IMEI identifies no phone, not even against an empty claim.
TEST_F(ProductTest, EveryCheckingOperationRefusesAnEmptyImeiClaimedAsEmpty) {
    std::wstring connection = Connect(1);
    // The IMEI is emptied after the phone was served, so the connection exists and the refusal
    // comes from the operation's own check.
    phone_lab::Phone(1).Set("imei", "");
    HostPhoneIdentifier empty(L"");
    ExpectEveryCheckingOperationRefuses(Manufacturer(), host, connection, empty);
    // The table holds seven operations, hence at least seven reads. The bound is a minimum because
    // reads outside the table count too.
    EXPECT_GE(phone_lab::CallCount("GetIMEINumber"), 7) << "each operation read the phone's IMEI";
}

// An IMEI that reads one way and then another (a failing or hostile phone):
// the operation that read the host's IMEI works, every checking operation
// after the change refuses the phone.
TEST_F(ProductTest, EveryCheckingOperationRefusesThePhoneOnceItsImeiChanged) {
    std::wstring connection = Connect(1);
    // ImeiOf reads the same property that the next line overwrites, so the host's value has to be
    // taken first.
    const std::wstring first = ImeiOf(1);
    phone_lab::Phone(1).Set("imei", platform::WideToUtf8(first) + " | 356938035643809");
    HostPhoneIdentifier identifier(first);
    // This call uses up the first reading and matches. The later operations meet the other IMEI
    // and refuse the identifier that worked a moment ago.
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &identifier, nullptr, nullptr, nullptr), 0);
    ExpectEveryCheckingOperationRefuses(Manufacturer(), host, connection, identifier);
}

TEST_F(ProductTest, APhoneLeavingDuringAnOperationIsReleasedOnceTheProductLetsGo) {
    std::wstring connection = Connect(1);
    HostPhoneIdentifier id(ImeiOf(1));
    HostStringList list;
    HostString backupId;
    ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
    std::atomic<bool> detached{false};
    // The phone is pulled from inside a progress report, while the backup is running.
    // exchange(true) lets one report of activity 303 do it, however many follow.
    host.SetProgressHook([&](const testhost::ProgressReport& report) {
        if (report.activity == 303 && !detached.exchange(true)) phone_lab::Phone(1).Detach();
    });
    int result = Manufacturer().BackupUserData(L"c", connection.c_str(), &id, 0, nullptr, &list, &backupId, nullptr);
    // The operation already under way completes with its three files although the phone is gone.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(detached);
    EXPECT_EQ(list.Items().size(), 3u);
    // The release is not tied to the return of the call, so it is polled for. Both sides must let
    // go: the registry's adapters and the lab's live adapter count.
    EXPECT_TRUE(WaitUntil([&] { return !registry.HasAdapters() && PhoneLab_LiveAdapterCount() == 0; }));
    // The slot has no phone now: no product.
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, nullptr, nullptr, nullptr), 302);
}

// The package folder is fixed by the first product the module makes, even
// when the system's common folder changes afterwards.
TEST_F(ProductTest, TheFirstProductFixesThePackageFolder) {
    moduletest::ScratchFolder first(L"first"), second(L"second");
    // The override has to be in place before a product is made, as that is when the folder is
    // read.
    platform::SetCommonAppDataFolderOverride(first.Path());
    std::wstring connection = Connect(1, "Orvel M10i(QH-102)");
    HostPhoneIdentifier id(ImeiOf(1));
    EXPECT_EQ(Manufacturer().GetPhoneStatus(L"c", connection.c_str(), &id, nullptr, nullptr, nullptr), 0);
    platform::SetCommonAppDataFolderOverride(second.Path());
    EXPECT_EQ(PackageFolder(), first.Path() + kPackageFolderSuffix);
    // The override outlives the fixture's objects, so it is cleared here. The checks above are
    // EXPECTs, which do not return, so this line is reached even when one fails.
    platform::ClearCommonAppDataFolderOverride();
}

}  // namespace
}  // namespace rvx::behaviour
