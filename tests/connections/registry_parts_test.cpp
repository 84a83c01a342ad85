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

// Checks each part by itself, without a listener thread. PortNumberOf reads the port number out of
// a name, and ReconcileMappingList blanks the records of ports that known phones hold and marks
// the phones whose port is missing. In ConnectionRegistry that mark leads on to a departure:
// AbsentPhoneLinks offers the marked phones, and TakePhone removes one and hands over its adapter.
// The adapter cases follow who shares an OpenAdapter, be it registry, departed phone or lease,
// because it is closed and released when the last of them lets go after a departure.
TEST(PortNumberTest, LeadingDigitsAfterTheFirstComWithoutTheLastCharacter) {
    struct Case {
        const char* portName;
        // Empty where no number can be read. "COM1" is such a case: without its last character
        // only "COM" is left, and no digit follows.
        std::optional<int> expected;
    } cases[] = {
        {"Orvel USB Modem (COM12)", 12},
        {"COM3)", 3},
        {"(COM12", 1},     // the last character goes even when it is a digit
        {"COM1COM2)", 1},  // the first "COM" counts
        {"COM07)", 7},
        {"COM12 x)", 12},  // digits stop at the first other character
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

// Every phone starts as present, so a 0 seen after reconciling was set by the call.
ConnectedPhone Phone(const std::string& id, const std::string& port) { return {id, port, "Orvel M10", 1}; }

TEST(ReconcileMappingTest, KnownPortsAreBlankedWhateverTheCounts) {
    std::vector<DeviceInfo> mapping = {{L"P (COM3)", L"A"}, {L"P (COM4)", L"B"}, {L"P (COM5)", L"C"}};
    // USB 65 holds the middle one of the three ports, USB 66 a port that is not in the list.
    std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM4)"), Phone("USB 66", "P (COM9)")};

    ReconcileMappingList(mapping, phones);

    EXPECT_EQ(mapping[0].portName, L"P (COM3)");
    // The record is blanked in place, not removed, so the records around it keep their positions.
    EXPECT_EQ(mapping[1].portName, L"");
    EXPECT_EQ(mapping[1].deviceName, L"");
    EXPECT_EQ(mapping[2].portName, L"P (COM5)");
    EXPECT_EQ(phones[0].present, 1);
    EXPECT_EQ(phones[1].present, 0) << "its port is not mapped, even with more records than phones";
}

TEST(ReconcileMappingTest, PhonesWhosePortIsNotMappedAreMarkedAbsent) {
    std::vector<DeviceInfo> mapping = {{L"P (COM4)", L"B"}};
    std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM3)"), Phone("USB 66", "P (COM4)"),
                                          Phone("USB 67", "p (com4)")};

    ReconcileMappingList(mapping, phones);

    // COM3 is not in the read, so this phone is marked absent; its record stays in the list all
    // the same.
    EXPECT_EQ(phones[0].present, 0);
    EXPECT_EQ(phones[1].present, 1);
    EXPECT_EQ(phones[2].present, 0);  // compared exactly
    EXPECT_EQ(mapping.front().portName, L"") << "phone 2's port is no new phone's";
}

// Each read decides afresh, whatever the record and phone counts: a phone
// whose port was missing once is present again when it is back, and a
// known phone's port is never left for a new one.
TEST(ReconcileMappingTest, EveryReadDecidesPresenceAndFreePortsAfresh) {
    struct Case {
        const char* name;
        std::vector<DeviceInfo> mapping;
        std::vector<unsigned char> present;  // of COM3, COM4
        std::vector<std::wstring> freePorts;
    } cases[] = {
        {"fewer records", {{L"P (COM4)", L"B"}}, {0, 1}, {}},
        {"as many", {{L"P (COM4)", L"B"}, {L"P (COM8)", L"C"}}, {0, 1}, {L"P (COM8)"}},
        {"as many, all known", {{L"P (COM3)", L"A"}, {L"P (COM4)", L"B"}}, {1, 1}, {}},
        {"more", {{L"P (COM9)", L"D"}, {L"P (COM3)", L"A"}, {L"P (COM4)", L"B"}}, {1, 1}, {L"P (COM9)"}},
        {"none", {}, {0, 0}, {}},
    };
    // Not const, because reconciling writes into the mapping of the case.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ConnectedPhone> phones = {Phone("USB 65", "P (COM3)"), Phone("USB 66", "P (COM4)")};
        // Where COM3 is mapped, the call has to turn this 0 back into 1; where it is not, the 0
        // must remain.
        phones[0].present = 0;  // a mark left by an earlier read
        ReconcileMappingList(c.mapping, phones);
        EXPECT_EQ((std::vector<unsigned char>{phones[0].present, phones[1].present}), c.present);
        std::vector<std::wstring> free;
        // Blanked records belong to known phones. Those that still have a name are the ports open
        // to a new phone.
        for (const DeviceInfo& record : c.mapping)
            if (!record.portName.empty()) free.push_back(record.portName);
        EXPECT_EQ(free, c.freePorts);
    }
}

TEST(ConnectedPhoneListTest, LowestFreeIdFillsGaps) {
    ConnectedPhoneList list;
    EXPECT_EQ(list.LowestFreeId(), "USB 65");
    for (const char* id : {"USB 65", "USB 66", "USB 68"}) ASSERT_TRUE(list.Append(Phone(id, id)));
    // With 65, 66 and 68 taken the gap at 67 is chosen, not 69 after the highest.
    EXPECT_EQ(list.LowestFreeId(), "USB 67");
}

TEST(ConnectedPhoneListTest, AtMostOneRecordPerSlotAndOnlyTheEightSlots) {
    ConnectedPhoneList list;
    for (std::string_view id : NarrowConnectionIds()) ASSERT_TRUE(list.Append(Phone(std::string(id), std::string(id))));
    // All eight ids from USB 65 to USB 72 are in use, so there is none to offer.
    EXPECT_EQ(list.LowestFreeId(), std::nullopt);
    // Refused for its id, although its port name is a new one.
    EXPECT_FALSE(list.Append(Phone("USB 65", "again")));
    EXPECT_FALSE(list.Append(Phone("USB 73", "foreign")));
    EXPECT_EQ(list.Records().size(), kConnectionCount);
}

TEST(ConnectedPhoneListTest, TakesTheRecordOfItsIdAndLaterOnesMoveUp) {
    ConnectedPhoneList list;
    for (const char* id : {"USB 65", "USB 66", "USB 67"}) list.Append(Phone(id, id));

    auto taken = list.Take("USB 66");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->connectionId, "USB 66");
    ASSERT_EQ(list.Records().size(), 2u);
    // The third record has moved from index 2 to index 1, and the order is kept.
    EXPECT_EQ(list.Records()[1].connectionId, "USB 67");
    // An id that is no longer listed gives an empty result.
    EXPECT_FALSE(list.Take("USB 66"));
}

// Gives each case a registry and a lab to look into. The lab is declared first and so outlives the
// registry, whose adapters refer to it.
class AdapterRegistryTest : public ::testing::Test {
protected:
    // Creates an adapter for port 3, wraps it for shared ownership and registers it under the
    // given slot. The reference points at the lab's own object, so a case can read its counters
    // after the registry has let go of it.
    FakeAdapter& Accept(const std::string& id) {
        DataAdapter* raw = nullptr;
        lab.CreateDataAdapter(&raw, 3);
        auto adapter = std::make_shared<OpenAdapter>(lab, raw);
        // The name given here, "Orvel M10i", differs on purpose from the "Orvel M10" in the phone
        // record, so that a case can tell which of them a lease carries.
        EXPECT_TRUE(registry->AcceptPhone(Phone(id, "P (COM3)"), std::move(adapter), L"Orvel M10i"));
        return *static_cast<FakeAdapter*>(raw);
    }
    // The read no longer lists any port; the one phone marked absent.
    SlotLink MarkAbsent() {
        std::vector<DeviceInfo> none;
        // An empty read marks each known phone absent, so this helper expects exactly one to have
        // been accepted.
        registry->ReconcileMappingList(none);
        std::vector<SlotLink> absent = registry->AbsentPhoneLinks();
        EXPECT_EQ(absent.size(), 1u);
        // Returns an empty link when the expectation above failed, since front() on an empty
        // vector is undefined.
        return absent.empty() ? SlotLink{} : absent.front();
    }
    std::optional<DepartedPhone> Depart() {
        // The link shares the adapter as well. It ends with this function, which leaves the
        // returned phone as the holder, next to any lease.
        SlotLink link = MarkAbsent();
        return registry->TakePhone(link);
    }

    FakeLab lab;
    // Held by pointer so that a case can destroy the registry and still look at the adapter in the
    // lab.
    std::unique_ptr<ConnectionRegistry> registry = std::make_unique<ConnectionRegistry>();
};

TEST_F(AdapterRegistryTest, ALeaseIsGivenOnlyForARegisteredConnection) {
    Accept("USB 65");
    // USB 66 is a valid slot, but nothing is registered there, so the lease is empty and tests
    // false.
    EXPECT_FALSE(registry->AcquireAdapter("USB 66"));

    AdapterLease lease = registry->AcquireAdapter("USB 65");
    ASSERT_TRUE(lease);
    // Filled with zeros so that the text ends properly when it is read through c_str.
    std::string model(100, '\0');
    EXPECT_EQ(lease.Call([&](DataAdapter& a) { return a.GetModelName(&model[0], static_cast<int>(model.size())); }), 0);
    EXPECT_STREQ(model.c_str(), "Orvel M10");
    // Comes from AcceptPhone, not from the device, which has just answered "Orvel M10".
    EXPECT_EQ(lease.deviceName, L"Orvel M10i");
}

TEST_F(AdapterRegistryTest, DepartureClosesThenReleasesWhenNobodyHoldsTheAdapter) {
    FakeAdapter& adapter = Accept("USB 65");
    auto departed = Depart();
    ASSERT_TRUE(departed);
    EXPECT_FALSE(registry->HasAdapters());
    // The registry gave up its share in TakePhone, so this is the last one and dropping it closes
    // the link.
    departed->adapter.reset();
    EXPECT_EQ(adapter.closeCalls, 1);
    EXPECT_TRUE(adapter.released);
}

TEST_F(AdapterRegistryTest, ALeaseKeepsTheAdapterOpenUntilItGoes) {
    FakeAdapter& adapter = Accept("USB 65");
    AdapterLease lease = registry->AcquireAdapter("USB 65");
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease.deviceName, L"Orvel M10i");

    // Drops the departed phone's share at once; the lease is now the only holder.
    Depart()->adapter.reset();
    // No new lease is given after the departure, even though the adapter is still open for the old
    // one.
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
    // The same port name as the accepted phone's, so reconciling leaves it present and there is no
    // link to take.
    std::vector<DeviceInfo> stillMapped = {{L"P (COM3)", L"Orvel M10i"}};
    registry->ReconcileMappingList(stillMapped);
    EXPECT_TRUE(registry->AbsentPhoneLinks().empty());
    EXPECT_EQ(registry->KnownPhoneCount(), 1);
    EXPECT_TRUE(registry->HasAdapters());
}

// A link is taken out only while its slot still holds it: a slot given to
// another phone meanwhile is left alone.
TEST_F(AdapterRegistryTest, APhoneIsTakenOnlyWithTheAdapterItWasSeenWith) {
    Accept("USB 65");
    SlotLink link = MarkAbsent();
    // The right slot with a different adapter, as after the slot was given to another phone.
    SlotLink other{link.connectionId, nullptr};
    EXPECT_FALSE(registry->TakePhone(other));
    // The right adapter under a slot that does not hold it. Both parts of the link have to match.
    EXPECT_FALSE(registry->TakePhone(SlotLink{"USB 66", link.adapter}));
    EXPECT_EQ(registry->ConnectedPhones().size(), 1u);
    EXPECT_TRUE(registry->TakePhone(link));
    EXPECT_FALSE(registry->TakePhone(link)) << "once";
}

TEST_F(AdapterRegistryTest, ALinkIsMarkedSuspectUntilItIsClearedOrItsPhoneGoes) {
    Accept("USB 65");
    AdapterLease lease = registry->AcquireAdapter("USB 65");
    // Wraps no device; only its address is used, as an adapter that no slot holds.
    OpenAdapter stranger(lab, nullptr);
    registry->MarkLinkSuspect("USB 65", &stranger);
    // Here the adapter is known but the slot is empty, so this mark must be ignored as well.
    registry->MarkLinkSuspect("USB 66", lease.adapter.get());
    EXPECT_TRUE(registry->SuspectLinks().empty()) << "only the adapter the slot holds";

    registry->MarkLinkSuspect("USB 65", lease.adapter.get());
    std::vector<SlotLink> suspect = registry->SuspectLinks();
    ASSERT_EQ(suspect.size(), 1u);
    EXPECT_EQ(suspect.front().connectionId, "USB 65");
    EXPECT_EQ(suspect.front().adapter, lease.adapter);
    registry->ClearLinkSuspect(suspect.front());
    EXPECT_TRUE(registry->SuspectLinks().empty());

    // Marked a second time to show the other way a mark ends: it goes together with its phone.
    registry->MarkLinkSuspect("USB 65", lease.adapter.get());
    ASSERT_TRUE(registry->TakePhone(registry->SuspectLinks().front()));
    EXPECT_TRUE(registry->SuspectLinks().empty());
}

TEST_F(AdapterRegistryTest, AcceptingAHeldSlotChangesNothing) {
    Accept("USB 65");
    DataAdapter* raw = nullptr;
    lab.CreateDataAdapter(&raw, 4);
    auto second = std::make_shared<OpenAdapter>(lab, raw);
    EXPECT_FALSE(registry->AcceptPhone(Phone("USB 65", "P (COM4)"), std::move(second), L"x"));
    // std::move only permits the registry to take the pointer. A refused phone must leave it
    // untouched, so that the caller still owns the adapter.
    EXPECT_NE(second, nullptr);  // still the caller's
    EXPECT_EQ(registry->KnownPhoneCount(), 1);
    EXPECT_EQ(registry->ConnectedPhones().front().portName, "P (COM3)");
}

TEST_F(AdapterRegistryTest, UnloadLeavesOpenAdaptersToTheCompanion) {
    FakeAdapter& adapter = Accept("USB 65");
    // Unlike a departure, destroying the registry neither closes nor releases what it holds.
    registry.reset();
    EXPECT_EQ(adapter.closeCalls, 0);
    EXPECT_FALSE(adapter.released);
}

TEST_F(AdapterRegistryTest, PauseCountRisesAndFalls) {
    registry->RaiseListenerPause();
    registry->RaiseListenerPause();
    registry->LowerListenerPause();
    // Raised twice and lowered once leaves 1: pauses add up, and each needs its own lowering
    // unless the count is reset.
    EXPECT_EQ(registry->ListenerPauseCount(), 1);
    registry->ResetListenerPause();
    EXPECT_EQ(registry->ListenerPauseCount(), 0);
}

}  // namespace
}  // namespace rvx::test
