// The pieces the listener works with: port numbers, the reconciliation of
// the port mapping, slot allocation, adapter entries and their leases.
#include <gtest/gtest.h>

#include "connections/connected_phone_list.h"
#include "connections/connection_registry.h"
#include "connections/port_number.h"
#include "connections/reconcile_mapping.h"
#include "fake_lab.h"

namespace rvx::test {
namespace {

TEST(PortNumberTest, LeadingDigitsAfterTheFirstComWithoutTheLastCharacter) {
    struct Case {
        const char* portName;
        std::optional<int> expected;
    } cases[] = {
        {"Orvel USB Modem (COM12)", 12},
        {"COM3)", 3},
        {"(COM12", 1},        // the last character goes even when it is a digit
        {"COM1COM2)", 1},     // the first "COM" counts
        {"COM07)", 7},
        {"COM12 x)", 12},     // digits stop at the first other character
        {"Orvel USB (USB1)", std::nullopt},
        {"Orvel USB (COM)", std::nullopt},
        {"Orvel USB (COMx)", std::nullopt},
        {"COM", std::nullopt},
        {"COM1", std::nullopt},
        {"", std::nullopt},
        {"com12)", std::nullopt},
        {"COM99999999999)", std::nullopt},  // does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portName);
        EXPECT_EQ(PortNumberOf(c.portName), c.expected);
    }
}

ConnectedPhone Phone(const std::string& id, const std::string& port) { return {id, port, "Orvel M10", 1}; }

TEST(ReconcileMappingTest, MorePortsThanPhonesBlanksTheKnownPorts) {
    std::vector<DeviceInfo> mapping = {{L"P (COM3)", L"A"}, {L"P (COM4)", L"B"}, {L"P (COM5)", L"C"}};
    std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM4)"), Phone("USB 66", "P (COM9)")};
    auto phonesBefore = phones;

    ReconcileMappingList(mapping, phones);

    EXPECT_EQ(mapping[0].portName, L"P (COM3)");
    EXPECT_EQ(mapping[1].portName, L"");
    EXPECT_EQ(mapping[1].deviceName, L"");
    EXPECT_EQ(mapping[2].portName, L"P (COM5)");
    EXPECT_EQ(phones, phonesBefore);
}

TEST(ReconcileMappingTest, FewerPortsThanPhonesMarksUnmappedPhonesAbsent) {
    std::vector<DeviceInfo> mapping = {{L"P (COM4)", L"B"}};
    std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM3)"), Phone("USB 66", "P (COM4)"),
                                          Phone("USB 67", "p (com4)")};
    auto mappingBefore = mapping.front().portName;

    ReconcileMappingList(mapping, phones);

    EXPECT_EQ(phones[0].present, 0);
    EXPECT_EQ(phones[1].present, 1);
    EXPECT_EQ(phones[2].present, 0);  // compared exactly
    EXPECT_EQ(mapping.front().portName, mappingBefore);
}

TEST(ReconcileMappingTest, EqualCountsChangeNothing) {
    std::vector<DeviceInfo> mapping = {{L"P (COM8)", L"B"}};
    std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM3)")};
    ReconcileMappingList(mapping, phones);
    EXPECT_EQ(mapping.front().portName, L"P (COM8)");
    EXPECT_EQ(phones.front().present, 1);
}

TEST(ConnectedPhoneListTest, LowestFreeIdFillsGaps) {
    ConnectedPhoneList list;
    EXPECT_EQ(list.LowestFreeId(), "USB 65");
    for (const char* id : {"USB 65", "USB 66", "USB 68"}) ASSERT_TRUE(list.Append(Phone(id, id)));
    EXPECT_EQ(list.LowestFreeId(), "USB 67");
}

TEST(ConnectedPhoneListTest, AtMostOneRecordPerSlotAndOnlyTheEightSlots) {
    ConnectedPhoneList list;
    for (std::string_view id : NarrowConnectionIds()) ASSERT_TRUE(list.Append(Phone(std::string(id), std::string(id))));
    EXPECT_EQ(list.LowestFreeId(), std::nullopt);
    EXPECT_FALSE(list.Append(Phone("USB 65", "again")));
    EXPECT_FALSE(list.Append(Phone("USB 73", "foreign")));
    EXPECT_EQ(list.Records().size(), kConnectionCount);
}

TEST(ConnectedPhoneListTest, TakesTheFirstAbsentRecordAndLaterOnesMoveUp) {
    ConnectedPhoneList list;
    for (const char* id : {"USB 65", "USB 66", "USB 67"}) list.Append(Phone(id, id));
    list.Records()[1].present = 0;
    list.Records()[2].present = 0;

    auto taken = list.TakeFirstAbsent();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->connectionId, "USB 66");
    ASSERT_EQ(list.Records().size(), 2u);
    EXPECT_EQ(list.Records()[1].connectionId, "USB 67");
}

class AdapterRegistryTest : public ::testing::Test {
protected:
    FakeAdapter& Accept(const std::string& id) {
        DataAdapter* raw = nullptr;
        lab.CreateDataAdapter(&raw, 3);
        auto adapter = std::make_shared<OpenAdapter>(lab, raw);
        EXPECT_TRUE(registry->AcceptPhone(Phone(id, "P (COM3)"), std::move(adapter), L"Orvel M10i"));
        return *static_cast<FakeAdapter*>(raw);
    }
    void MarkAbsent() {
        std::vector<DeviceInfo> none;
        registry->ReconcileMappingList(none);
    }

    FakeLab lab;
    std::unique_ptr<ConnectionRegistry> registry = std::make_unique<ConnectionRegistry>();
};

TEST_F(AdapterRegistryTest, ALeaseIsGivenOnlyForARegisteredConnection) {
    Accept("USB 65");
    EXPECT_FALSE(registry->AcquireAdapter("USB 66"));

    AdapterLease lease = registry->AcquireAdapter("USB 65");
    ASSERT_TRUE(lease);
    std::string model(100, '\0');
    EXPECT_EQ(lease.Call([&](DataAdapter& a) { return a.GetModelName(&model[0], static_cast<int>(model.size())); }), 0);
    EXPECT_STREQ(model.c_str(), "Orvel M10");
    EXPECT_EQ(lease.deviceName, L"Orvel M10i");
}

TEST_F(AdapterRegistryTest, DepartureClosesThenReleasesWhenNobodyHoldsTheAdapter) {
    FakeAdapter& adapter = Accept("USB 65");
    MarkAbsent();
    auto departed = registry->TakeDepartedPhone();
    ASSERT_TRUE(departed);
    EXPECT_FALSE(registry->HasAdapters());
    departed->adapter.reset();
    EXPECT_EQ(adapter.closeCalls, 1);
    EXPECT_TRUE(adapter.released);
}

TEST_F(AdapterRegistryTest, ALeaseKeepsTheAdapterOpenUntilItGoes) {
    FakeAdapter& adapter = Accept("USB 65");
    AdapterLease lease = registry->AcquireAdapter("USB 65");
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease.deviceName, L"Orvel M10i");

    MarkAbsent();
    registry->TakeDepartedPhone()->adapter.reset();
    EXPECT_FALSE(registry->AcquireAdapter("USB 65"));
    EXPECT_EQ(adapter.closeCalls, 0);
    EXPECT_FALSE(adapter.released);

    lease = {};
    EXPECT_EQ(adapter.closeCalls, 1);
    EXPECT_TRUE(adapter.released);
    EXPECT_EQ(lab.misuse, 0);
}

TEST_F(AdapterRegistryTest, DepartureWithoutAnAbsentPhoneTakesNothing) {
    Accept("USB 65");
    EXPECT_FALSE(registry->TakeDepartedPhone());
    EXPECT_EQ(registry->KnownPhoneCount(), 1);
    EXPECT_TRUE(registry->HasAdapters());
}

TEST_F(AdapterRegistryTest, AcceptingAHeldSlotChangesNothing) {
    Accept("USB 65");
    DataAdapter* raw = nullptr;
    lab.CreateDataAdapter(&raw, 4);
    auto second = std::make_shared<OpenAdapter>(lab, raw);
    EXPECT_FALSE(registry->AcceptPhone(Phone("USB 65", "P (COM4)"), std::move(second), L"x"));
    EXPECT_NE(second, nullptr);  // still the caller's
    EXPECT_EQ(registry->KnownPhoneCount(), 1);
    EXPECT_EQ(registry->ConnectedPhones().front().portName, "P (COM3)");
}

TEST_F(AdapterRegistryTest, UnloadLeavesOpenAdaptersToTheCompanion) {
    FakeAdapter& adapter = Accept("USB 65");
    registry.reset();
    EXPECT_EQ(adapter.closeCalls, 0);
    EXPECT_FALSE(adapter.released);
}

TEST_F(AdapterRegistryTest, PauseCountRisesAndFalls) {
    registry->RaiseListenerPause();
    registry->RaiseListenerPause();
    registry->LowerListenerPause();
    EXPECT_EQ(registry->ListenerPauseCount(), 1);
    registry->ResetListenerPause();
    EXPECT_EQ(registry->ListenerPauseCount(), 0);
}

}  // namespace
}  // namespace rvx::test
