// The connection table as the host sees it through GetConnections, and the
// table's own operations.
#include <gtest/gtest.h>

#include "connections/connection_ids.h"
#include "connections/connection_registry.h"
#include "fake_lab.h"

namespace rvx::test {
namespace {

// Drives a ConnectionRegistry directly, with no listener running, and compares what GetConnections
// puts into the list with what it sends to the alert sink. A slot becomes connected in two ways:
// Accept adds a phone record, which GetConnections restores the slot from, while SetConnected
// changes only the table entry, which the next successful call resets. Departures are played by
// hand in order: ReconcileMappingList, TakePhone for each absent link, then FinishDeparture. The
// last tests check CDeviceConnection alone.
const std::wstring kSetConnectedLine = L"[ServiceModule00006]ConnectionManager Device ";

// Members are destroyed in reverse order, so lab outlives registry and the OpenAdapter objects
// still held there, which were built on lab.
class ConnectionTableTest : public ::testing::Test {
protected:
    // Puts a phone into the registries as the listener does on arrival.
    void Accept(const std::string& id, const std::string& portName) {
        DataAdapter* raw = nullptr;
        // The port is 1 whatever portName says, and OpenPort is not called here. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(lab.CreateDataAdapter(&raw, 1), 0);
        auto adapter = std::make_shared<OpenAdapter>(lab, raw);
        ASSERT_TRUE(registry.AcceptPhone({id, portName, "Orvel M10", 1}, std::move(adapter), L"Orvel M10"));
    }

    FakeLab lab;
    ConnectionRegistry registry;
    ConnectionListRecorder list;
    AlertRecorder alerts;
    TextHolder errorText;
};

TEST_F(ConnectionTableTest, FreshTableListsEightDisconnectedSlotsInOrder) {
    ASSERT_EQ(registry.GetConnections(&list, &errorText, &alerts), 0);

    std::vector<SeenConnection> listed = Listed(list);
    ASSERT_EQ(listed.size(), kConnectionCount);
    std::vector<SeenConnection> seen = Seen(alerts);
    ASSERT_EQ(seen.size(), kConnectionCount);
    for (std::size_t i = 0; i < kConnectionCount; ++i) {
        SCOPED_TRACE(i);
        // One expected value serves both checks: a listed entry has no text, an alert carries "Not
        // yet". The null object pointer does no harm because SeenConnection's comparison skips it.
        SeenConnection expected{L"", std::wstring(ConnectionIds()[i]), 0, L"", nullptr};
        EXPECT_EQ(listed[i], expected);
        expected.text = L"Not yet";
        EXPECT_EQ(seen[i], expected);
    }
    EXPECT_EQ(ConnectionIds().front(), L"USB 65");
    EXPECT_EQ(ConnectionIds().back(), L"USB 72");
}

TEST_F(ConnectionTableTest, NoSinkMeansNoAlerts) {
    ASSERT_EQ(registry.GetConnections(&list, &errorText, nullptr), 0);
    EXPECT_EQ(Listed(list).size(), kConnectionCount);
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
}

TEST_F(ConnectionTableTest, NullListFailsWithoutResettingTheEntries) {
    registry.SetConnected(L"USB 66", L"Orvel USB (COM4)");

    EXPECT_EQ(registry.GetConnections(nullptr, &errorText, &alerts), 101);
    EXPECT_EQ(errorText.Text(), L"Get connections failed");
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
    // A reset would have cleared it: no phone record holds USB 66.
    EXPECT_EQ(registry.GetDeviceName(L"USB 66"), L"Orvel USB (COM4)");
}

// With no error holder there is nowhere to put the failure text, so the return code alone must
// report it.
TEST_F(ConnectionTableTest, NullListAndNullErrorTextStillFailCleanly) {
    EXPECT_EQ(registry.GetConnections(nullptr, nullptr, nullptr), 101);
}

TEST_F(ConnectionTableTest, AcceptedPhonesAreTheOnlyConnectedSlots) {
    Accept("USB 65", "Orvel USB (COM3)");
    Accept("USB 67", "Orvel USB (COM5)");
    registry.SetConnected(L"USB 70", L"stray");  // not backed by a phone: the reset drops it

    ASSERT_EQ(registry.GetConnections(&list, &errorText, &alerts), 0);

    // Stops the test on a short list, since the loop indexes up to kConnectionCount.
    ASSERT_EQ(Listed(list).size(), kConnectionCount);
    for (std::size_t i = 0; i < kConnectionCount; ++i) {
        SCOPED_TRACE(i);
        const SeenConnection c = Listed(list)[i];
        if (c.id == L"USB 65") {
            EXPECT_EQ(c.state, 1);
            EXPECT_EQ(c.name, L"Orvel USB (COM3)");
        } else if (c.id == L"USB 67") {
            EXPECT_EQ(c.state, 1);
            EXPECT_EQ(c.name, L"Orvel USB (COM5)");
        } else {
            EXPECT_EQ(c.state, 0);
            EXPECT_EQ(c.name, L"");
        }
    }
}

TEST_F(ConnectionTableTest, AlertedEntriesStayValidUntilTheNextCall) {
    ASSERT_EQ(registry.GetConnections(&list, &errorText, &alerts), 0);
    // The recorder keeps the raw pointer it was alerted with, so the test can read the entry after
    // GetConnections has returned, as a host might.
    IDeviceConnection* first = Seen(alerts).front().object;
    EXPECT_STREQ(first->GetConnectionId(), L"USB 65");

    // The listener changes the live entry the host holds.
    registry.SetConnected(L"USB 65", L"Orvel USB (COM3)");
    EXPECT_EQ(first->GetConnectionState(), 1);
    EXPECT_STREQ(first->GetConnectionName(), L"Orvel USB (COM3)");
}

// Entries are brought up to date in place between calls; a call still
// reporting its entries keeps them as they were when it started.
TEST_F(ConnectionTableTest, ACallUnderWayKeepsItsEntriesWhileAnotherCallRefillsThem) {
    Accept("USB 65", "Orvel USB (COM3)");
    // Lets one call complete with the phone connected, so the outer call below works on a table
    // that has already been filled once.
    ASSERT_EQ(registry.GetConnections(&list, &errorText, nullptr), 0);
    ConnectionListRecorder nestedList;
    int heldState = -1;
    std::wstring heldName;
    bool nested = false;
    // The hook runs inside the outer GetConnections, once per alert. The flag lets only the first
    // alert, the one for USB 65, do the work; the other seven return at once.
    alerts.SetHook([&](const testhost::Alert& alert) {
        if (nested) return;
        nested = true;
        std::vector<DeviceInfo> noPorts;
        registry.ReconcileMappingList(noPorts);  // the phone's port left
        // Taken, not yet marked disconnected: as the listener's departure
        // stands while it alerts the host.
        for (const SlotLink& link : registry.AbsentPhoneLinks()) ASSERT_TRUE(registry.TakePhone(link));
        // It has its own list and no sink, so it neither mixes its entries into the outer list nor
        // sets off the hook again. The phone is already taken, so this call must see USB 65 as
        // disconnected.
        ASSERT_EQ(registry.GetConnections(&nestedList, nullptr, nullptr), 0);
        // The outer call is still under way: its entry is as it reported it.
        heldState = alert.connection->GetConnectionState();
        heldName = alert.connection->GetConnectionName();
        // Comes after the held state and name are read, because it completes the disconnection
        // that the nested call was meant to run ahead of.
        registry.FinishDeparture("USB 65");
    });

    ASSERT_EQ(registry.GetConnections(&list, &errorText, &alerts), 0);

    ASSERT_TRUE(nested);
    EXPECT_EQ(Listed(nestedList).front(), (SeenConnection{L"", L"USB 65", 0, L""})) << "the nested call's own entries";
    EXPECT_EQ(heldState, 1) << "the outer call's entry is not changed under it";
    EXPECT_EQ(heldName, L"Orvel USB (COM3)");
    std::vector<SeenConnection> seen = Seen(alerts);
    ASSERT_EQ(seen.size(), kConnectionCount);
    EXPECT_EQ(seen.front(), (SeenConnection{L"Not yet", L"USB 65", 1, L"Orvel USB (COM3)"}));
}

TEST_F(ConnectionTableTest, ASlotTakenByAPhoneOnAnotherPortShowsTheNewPortName) {
    Accept("USB 65", "Orvel USB (COM3)");
    // Puts the COM3 name into the table first, so a stale name would show up in the second call.
    ASSERT_EQ(registry.GetConnections(&list, &errorText, nullptr), 0);
    std::vector<DeviceInfo> noPorts;
    // An empty port list makes the phone absent, which is what puts its link into
    // AbsentPhoneLinks. The slot must be released this way before Accept can fill it again with
    // COM4.
    registry.ReconcileMappingList(noPorts);
    for (const SlotLink& link : registry.AbsentPhoneLinks()) ASSERT_TRUE(registry.TakePhone(link));
    registry.FinishDeparture("USB 65");
    Accept("USB 65", "Orvel USB (COM4)");

    ConnectionListRecorder second;
    ASSERT_EQ(registry.GetConnections(&second, &errorText, &alerts), 0);
    EXPECT_EQ(Listed(second).front(), (SeenConnection{L"", L"USB 65", 1, L"Orvel USB (COM4)"}));
    EXPECT_EQ(Seen(alerts).front(), (SeenConnection{L"Not yet", L"USB 65", 1, L"Orvel USB (COM4)"}));
}

TEST_F(ConnectionTableTest, SetConnectedAndDisconnectedLogTheirLines) {
    platform::DebugCapture capture;
    registry.SetConnected(L"USB 68", L"Orvel USB (COM9)");
    registry.SetDisconnected(L"USB 68");

    // The two lines name different things: connecting logs the port name, disconnecting logs the
    // slot id.
    std::vector<std::wstring> expected = {kSetConnectedLine + L"Orvel USB (COM9) Connected",
                                          kSetConnectedLine + L"USB 68 Disconnected"};
    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_EQ(registry.GetDeviceName(L"USB 68"), L"");
}

TEST_F(ConnectionTableTest, ForeignIdsChangeNothingAndLogNothing) {
    platform::DebugCapture capture;
    // Ids must match exactly. 64 and 73 lie just outside the range 65 to 72; the others are empty,
    // in lower case, or have a trailing space.
    for (const wchar_t* id : {L"USB 73", L"USB 64", L"", L"usb 65", L"USB 65 "}) {
        SCOPED_TRACE(std::string(id, id + wcslen(id)));
        registry.SetConnected(id, L"Orvel USB (COM3)");
        registry.SetDisconnected(id);
        EXPECT_EQ(registry.GetDeviceName(id), L"");
    }
    EXPECT_TRUE(capture.Lines().empty());
    ASSERT_EQ(registry.GetConnections(&list, &errorText, nullptr), 0);
    for (const SeenConnection& c : Listed(list)) EXPECT_EQ(c.state, 0);
}

TEST_F(ConnectionTableTest, DeviceNameCases) {
    // All three slots are connected, so an empty answer for USB 66 comes from its name and not
    // from its state.
    registry.SetConnected(L"USB 66", L"*");
    registry.SetConnected(L"USB 67", L"Orvel USB (COM5)");
    registry.SetConnected(L"USB 68", L"**");
    struct Case {
        const wchar_t* id;
        const wchar_t* expected;
    } cases[] = {
        {L"USB 65", L""},                  // disconnected slot
        {L"USB 99", L""},                  // unknown id
        {L"USB 66", L""},                  // named exactly "*"
        {L"USB 67", L"Orvel USB (COM5)"},  // a phone's port name
        {L"USB 68", L"**"},                // only "*" itself means none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)));
        EXPECT_EQ(registry.GetDeviceName(c.id), c.expected);
    }
}

TEST(DeviceConnectionTest, NullTextsAreEmpty) {
    CDeviceConnection c(nullptr, 1, nullptr);
    EXPECT_STREQ(c.GetConnectionId(), L"");
    EXPECT_STREQ(c.GetConnectionName(), L"");
    EXPECT_EQ(c.GetConnectionState(), 1);
}

// A caller may still hold the pointer from GetConnectionName when the entry is renamed, so neither
// the empty name nor the second long one may free or overwrite the first text. Names this long
// outgrow the small-string buffer of common std::wstring implementations, so simply reassigning
// one string would not keep the old pointer valid.
TEST(DeviceConnectionTest, RenamingKeepsTheEarlierTextReadable) {
    CDeviceConnection c(L"USB 65", 0, L"");
    c.SetConnectionName(L"Orvel USB Modem with a long port name (COM3)");
    const wchar_t* held = c.GetConnectionName();
    c.SetConnectionName(L"");
    c.SetConnectionName(L"Orvel USB Modem with another long port name (COM4)");
    EXPECT_STREQ(held, L"Orvel USB Modem with a long port name (COM3)");
    EXPECT_STREQ(c.GetConnectionName(), L"Orvel USB Modem with another long port name (COM4)");
}

}  // namespace
}  // namespace rvx::test
