// The connection listener over the fake bench: arrivals, departures, pauses,
// failures, the cases that must change nothing, and stopping.
#include <atomic>
#include <chrono>
#include <thread>

#include "listener_fixture.h"

namespace rvx::test {
namespace {

// Drives a CPhoneConnectedListener over the FakeLab bench and checks what its scan cycles leave in
// the ConnectionRegistry, in the recorded alerts and in the adapters the lab handed out. The usual
// path is to set the lab's ports or device count, start the listener, wait with PhonesKnown or
// CyclesPass, then compare. The waits are needed because the listener works on its own thread, and
// an assertion made too early would see a half-finished cycle. Cases that expect no change compare
// two RegistryPictures with whole cycles between them. The last group builds its own listener to
// choose the clock, the alert source and the lifetime.
const std::wstring kLinePrefix = L"[ServiceModule00006]";

TEST_F(ListenerTest, FirstScanComesAfterTheInitialWait) {
    // Read before Start, so the thread's start-up can only lengthen the measured span.
    std::int64_t started = platform::NowMs();
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(Eventually([&] { return lab.scans > 0; }));
    // Allows 5 ms of rounding: a first scan 9995 module ms after the start passes, one after 9000
    // does not.
    EXPECT_GE(lab.firstScanAtMs - started, 10000 - 5);
}

TEST_F(ListenerTest, ScanLooksForTheSixModelNamesInZeroFilledBuffers) {
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(Eventually([&] { return lab.scans > 0; }));
    // Compared element by element, so the order counts as well as the text, down to the two spaces
    // inside one of the names.
    std::vector<std::string> expected = {"Orvel M10 USB",   "Orvel M10i USB", "Orvel C21-1 USB",
                                         "Orvel X21-0 USB", "Orvel  USB",     "Orvel M10(i) USB"};
    EXPECT_EQ(lab.ScannedNames(), expected);
    EXPECT_TRUE(lab.ScannedNamesZeroFilled());
}

TEST_F(ListenerTest, FirstPhoneBecomesUsb65) {
    platform::DebugCapture capture;
    StartWithPhones({L"Orvel USB Modem (COM12)"});

    // An arrival carries 1 and the port name; a departure of the same slot carries 0 and an empty
    // name.
    std::vector<SeenConnection> expected = {{L"Not yet", L"USB 65", 1, L"Orvel USB Modem (COM12)", nullptr}};
    EXPECT_EQ(Seen(alerts), expected);
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"Orvel USB Modem (COM12)");
    EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 65"});
    // Two names are kept per slot: GetDeviceName answers with the port name, the lease's
    // deviceName with the model.
    EXPECT_EQ(registry.AcquireAdapter("USB 65").deviceName, L"Orvel M10");
    std::vector<ConnectedPhone> phones = {{"USB 65", "Orvel USB Modem (COM12)", "Orvel M10", 1}};
    EXPECT_EQ(registry.ConnectedPhones(), phones);

    ASSERT_EQ(lab.AdaptersCreated(), 1u);
    // The 12 comes out of "(COM12)", and the same number has to reach both the creation and the
    // opening of the adapter.
    EXPECT_EQ(lab.Adapter(0).createdForPort, 12);
    EXPECT_EQ(lab.Adapter(0).openedPort, 12);
    EXPECT_EQ(lab.Adapter(0).openedAs, "USB 65");

    EXPECT_TRUE(capture.Contains(kLinePrefix + L"CPhoneConnectedListener: New Phone Connected "));
    EXPECT_TRUE(capture.Contains(kLinePrefix + L"CPhoneConnectedListener: Open Port Success ... "));
    EXPECT_TRUE(capture.Contains(kLinePrefix + L"ConnectionManager Device Orvel USB Modem (COM12) Connected"));
}

// COM3 takes USB 65 and COM4 takes USB 66. Once COM3 leaves, COM5 fills the gap at 65, and only
// then does COM6 get the new slot 67.
TEST_F(ListenerTest, FreedSlotIsReusedBeforeHigherOnes) {
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    lab.Unplug(L"Orvel USB (COM3)");
    ASSERT_TRUE(PhonesKnown(1));
    EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 66"});

    lab.Plug(L"Orvel USB (COM5)");
    ASSERT_TRUE(PhonesKnown(2));
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"Orvel USB (COM5)");

    lab.Plug(L"Orvel USB (COM6)");
    ASSERT_TRUE(PhonesKnown(3));
    EXPECT_EQ(registry.GetDeviceName(L"USB 67"), L"Orvel USB (COM6)");

    std::vector<std::string> order;
    for (const ConnectedPhone& p : registry.ConnectedPhones()) order.push_back(p.connectionId);
    // Records stand in order of arrival, not of slot: 66 stayed, 65 was given out again after it,
    // 67 came last.
    EXPECT_EQ(order, (std::vector<std::string>{"USB 66", "USB 65", "USB 67"}));
}

TEST_F(ListenerTest, DepartureClosesTheAdapterAndAlertsDisconnected) {
    platform::DebugCapture capture;
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    lab.Unplug(L"Orvel USB (COM3)");
    // Returns one scan after the count fell to 1, so the departure's alert is already recorded
    // when the checks below read it.
    ASSERT_TRUE(PhonesKnown(1));

    SeenConnection left{L"Not yet", L"USB 65", 0, L"", nullptr};
    EXPECT_EQ(Seen(alerts).back(), left);
    // Two arrivals and one departure.
    EXPECT_EQ(alerts.Alerts().Count(), 3u);
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"");
    EXPECT_EQ(registry.GetDeviceName(L"USB 66"), L"Orvel USB (COM4)");
    // Adapter(0) belongs to COM3, the first to arrive. Nobody holds a lease on it, so the
    // departure itself closes and releases it.
    EXPECT_EQ(lab.Adapter(0).closeCalls, 1);
    EXPECT_TRUE(lab.Adapter(0).released);
    EXPECT_FALSE(lab.Adapter(1).released);
    EXPECT_TRUE(capture.Contains(kLinePrefix + L"CPhoneConnectedListener: One Phone Disconnected "));
    EXPECT_TRUE(capture.Contains(kLinePrefix + L"ConnectionManager Device USB 65 Disconnected"));
}

TEST_F(ListenerTest, FailedPortOpeningReleasesTheInstanceAndRetriesNextCycle) {
    // Only the first opening fails, with result 5; the next cycle finds the queue used up and
    // succeeds.
    lab.QueueOpenResults({5});
    StartWithPhones({L"Orvel USB (COM3)"});

    ASSERT_EQ(lab.AdaptersCreated(), 2u);
    EXPECT_TRUE(lab.Adapter(0).released);
    // An adapter that never opened is released without being closed.
    EXPECT_EQ(lab.Adapter(0).closeCalls, 0);
    EXPECT_FALSE(lab.Adapter(1).released);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);  // only the attempt that worked
    EXPECT_EQ(registry.ConnectedPhones().size(), 1u);
}

TEST_F(ListenerTest, FailedAdapterCreationRetriesNextCycle) {
    // Two creations fail in a row, so the phone is accepted at the third attempt at the earliest.
    lab.QueueCreateResults({7, 7});
    StartWithPhones({L"Orvel USB (COM3)"});
    EXPECT_EQ(lab.AdaptersCreated(), 1u);
    // A failed creation hands out nothing to release, and the one adapter that was created is
    // still in use.
    EXPECT_EQ(lab.releaseCalls, 0);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

TEST_F(ListenerTest, EmptyMappingAcceptsNothingUntilThePortShows) {
    // One device is counted but no port is mapped, so there is nothing to open yet.
    lab.SetDeviceCount(1);
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(lab.AdaptersCreated(), 0u);
    EXPECT_EQ(registry.KnownPhoneCount(), 0);

    // Only the mapping changes here. The device count was 1 all along, so the listener must keep
    // trying while the count exceeds the known phones, not just when the count moves.
    lab.SetMapping({{L"Orvel USB (COM3)", L"Orvel M10"}});
    ASSERT_TRUE(PhonesKnown(1));
}

TEST_F(ListenerTest, NoScanWhilePaused) {
    // Five raises show that the thread's start sets the count to 0 whatever its height, rather
    // than lowering it by one.
    for (int i = 0; i < 5; ++i) registry.RaiseListenerPause();
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(Eventually([&] { return registry.ListenerPauseCount() == 0; }));  // the thread's start
    // Raised only after the start has cleared the count; a pause raised earlier would be wiped out
    // with the others.
    registry.RaiseListenerPause();
    lab.Plug(L"Orvel USB (COM3)");

    // Covers the 10 s initial wait and leaves 25 s more in which a scan could show. At clock
    // factor 100 this takes about 350 real ms.
    platform::SleepMs(35000);
    EXPECT_EQ(lab.scans, 0);

    // The count falls from 1 to 0, which is what lets scanning begin.
    registry.LowerListenerPause();
    ASSERT_TRUE(PhonesKnown(1));
}

TEST_F(ListenerTest, NinthPhoneChangesNothing) {
    StartWithPhones(
        {L"P (COM1)", L"P (COM2)", L"P (COM3)", L"P (COM4)", L"P (COM5)", L"P (COM6)", L"P (COM7)", L"P (COM8)"});
    // Taken with all eight slots full, so the next arrival finds no free id.
    RegistryPicture before(registry);
    lab.Plug(L"P (COM9)");
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(RegistryPicture(registry), before);
    // Still eight: without a free slot the ninth phone's port is not even given an adapter.
    EXPECT_EQ(lab.AdaptersCreated(), 8u);
    EXPECT_EQ(alerts.Alerts().Count(), 8u);
}

TEST_F(ListenerTest, PortNamesWithoutANumberChangeNothing) {
    ASSERT_TRUE(listener.Start());
    // The first name has no "COM", the next two have no digit after it, and in the last nothing
    // follows it at all.
    for (const wchar_t* port : {L"Orvel USB (USB1)", L"Orvel USB (COM)", L"Orvel USB (COMx)", L"COM"}) {
        SCOPED_TRACE(std::string(port, port + wcslen(port)));
        lab.SetDeviceCount(1);
        lab.SetMapping({{port, L"Orvel M10"}});
        ASSERT_TRUE(CyclesPass());
        // A new registry serves as the picture of nothing known: no phones, no adapters and an
        // empty name for each slot.
        EXPECT_EQ(RegistryPicture(registry), RegistryPicture(ConnectionRegistry()));
    }
    EXPECT_EQ(lab.AdaptersCreated(), 0u);
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
}

TEST_F(ListenerTest, MappingOfKnownPortsOnlyChangesNothing) {
    StartWithPhones({L"Orvel USB (COM3)"});
    RegistryPicture before(registry);
    lab.SetDeviceCount(2);
    // Two devices against one known phone look like an arrival, but both records name COM3, which
    // is already held, so no port is left to open.
    lab.SetMapping({{L"Orvel USB (COM3)", L"Orvel M10"}, {L"Orvel USB (COM3)", L"Orvel M10"}});
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(RegistryPicture(registry), before);
    EXPECT_EQ(lab.AdaptersCreated(), 1u);
}

TEST_F(ListenerTest, DepartureWithEveryPortStillMappedChangesNothing) {
    StartWithPhones({L"Orvel USB (COM3)"});
    RegistryPicture before(registry);
    // The count says that the phone left while the mapping still lists COM3. The count alone must
    // not remove a phone.
    lab.SetDeviceCount(0);
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(RegistryPicture(registry), before);
    EXPECT_EQ(lab.Adapter(0).closeCalls, 0);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

// ---- never the wrong phone ----

TEST_F(ListenerTest, ANewPhoneIsGivenOnlyAPortNoKnownPhoneHolds) {
    StartWithPhones({L"Orvel USB (COM3)"});
    lab.SetDeviceCount(2);  // detected, its port not mapped yet
    ASSERT_TRUE(CyclesPass());
    // The only mapped port is COM3. Opening it for the newcomer would put one phone into two
    // slots.
    EXPECT_EQ(lab.AdaptersCreated(), 1u);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);

    lab.SetMapping({{L"Orvel USB (COM3)", L"Orvel M10"}, {L"Orvel USB (COM4)", L"Orvel M10i"}});
    ASSERT_TRUE(PhonesKnown(2));
    EXPECT_EQ(registry.GetDeviceName(L"USB 66"), L"Orvel USB (COM4)");
    // Created for port 4, so the second adapter went to the port that no known phone held.
    EXPECT_EQ(lab.Adapter(1).createdForPort, 4);
}

TEST_F(ListenerTest, APortThatDoesNotAnswerAsAPhoneIsClosedAndTheNextOneTaken) {
    // Mapped before the phone is plugged in, so COM2 is the first port the listener tries.
    lab.SetMapping({{L"Modem (COM2)", L"Other"}});
    lab.MakeForeign(L"Modem (COM2)");
    StartWithPhones({L"Orvel USB (COM3)"});
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"Orvel USB (COM3)");
    // At least two: one spent on the foreign port, one on the phone. The foreign port may be tried
    // more than once.
    ASSERT_GE(lab.AdaptersCreated(), 2u);
    EXPECT_EQ(lab.Adapter(0).createdForPort, 2);
    // This port did open and only then failed to answer as a phone, so it needs a close before the
    // release, unlike a port that failed to open.
    EXPECT_EQ(lab.Adapter(0).closeCalls, 1);
    EXPECT_TRUE(lab.Adapter(0).released);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

TEST_F(ListenerTest, OnlyAForeignPortMeansNoArrival) {
    lab.SetMapping({{L"Modem (COM2)", L"Other"}});
    lab.MakeForeign(L"Modem (COM2)");
    lab.SetDeviceCount(1);
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(registry.KnownPhoneCount(), 0);
    EXPECT_EQ(alerts.Alerts().Count(), 0u);
    // How often the foreign port is tried depends on the cycles that pass, so the loop checks
    // however many adapters there are.
    for (std::size_t i = 0; i < lab.AdaptersCreated(); ++i) EXPECT_TRUE(lab.Adapter(i).released) << i;
}

// The port missing from a read, the link still answering: the phone is
// still there; the one whose link is gone leaves.
TEST_F(ListenerTest, ADepartureTakesOnlyAPhoneWhoseLinkNoLongerAnswers) {
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    lab.SetMapping({});  // both ports missing from the reads
    // One device against two known phones: exactly one has to go.
    lab.SetDeviceCount(1);
    // Both ports are missing, so the mapping cannot tell the phones apart. Only the dead link
    // singles out USB 66.
    lab.Adapter(1).answers = false;
    ASSERT_TRUE(PhonesKnown(1));
    EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 65"});
    EXPECT_EQ(Seen(alerts).back(), (SeenConnection{L"Not yet", L"USB 66", 0, L"", nullptr}));
}

TEST_F(ListenerTest, ADepartureThatCannotTellWhichPhoneLeftWaits) {
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    lab.SetMapping({});
    lab.SetDeviceCount(1);
    // With both links silent and both ports unmapped, each phone looks gone although the count
    // says that only one is. Taking either could drop the phone that stayed.
    lab.Adapter(0).answers = false;
    lab.Adapter(1).answers = false;
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(registry.AdapterIds(), (std::vector<std::string>{"USB 65", "USB 66"}));
    EXPECT_EQ(registry.KnownPhoneCount(), 2);
    // Both adapters must stay open while the question is undecided.
    EXPECT_EQ(lab.Adapter(0).closeCalls + lab.Adapter(1).closeCalls, 0);
    EXPECT_EQ(alerts.Alerts().Count(), 2u);

    lab.SetMapping({{L"Orvel USB (COM4)", L"Orvel M10"}});  // the other port is back
    // COM4 being mapped makes USB 66 present again, which leaves USB 65 as the only phone that can
    // have left.
    ASSERT_TRUE(PhonesKnown(1));
    EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 66"});
}

TEST_F(ListenerTest, AFailedMappingReadChangesNoPresence) {
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    RegistryPicture before(registry);
    // Far more than the reads this case can make, so each one throws until the counter is set back
    // to 0.
    lab.mappingsThatThrow = 1000000;
    // The lower device count is still seen, but without a mapping nothing tells which phone it
    // concerns.
    lab.Unplug(L"Orvel USB (COM4)");
    ASSERT_TRUE(CyclesPass());
    EXPECT_EQ(RegistryPicture(registry), before);
    lab.mappingsThatThrow = 0;
    ASSERT_TRUE(PhonesKnown(1));
    EXPECT_EQ(registry.AdapterIds(), std::vector<std::string>{"USB 65"});
}

// Out and in again between two scans: the count never changes, the link is
// dead. Once an operation finds it failing, the listener lets the phone go
// and it arrives on a fresh link.
TEST_F(ListenerTest, ADeadLinkAnOperationFoundIsLetGoAndThePhoneArrivesAfresh) {
    StartWithPhones({L"Orvel USB (COM3)"});
    lab.Replug(L"Orvel USB (COM3)");
    // Plays the operation that meets the dead link. Marking needs the very adapter the slot holds,
    // and the lease supplies it.
    AdapterLease lease = registry.AcquireAdapter("USB 65");
    registry.MarkLinkSuspect("USB 65", lease.adapter.get());
    // The lease shares the adapter. While it lives the old link could not be closed, and the
    // checks on Adapter(0) below would fail.
    lease = {};
    ASSERT_TRUE(Eventually([&] { return lab.AdaptersCreated() == 2 && registry.KnownPhoneCount() == 1; }));
    ASSERT_TRUE(Eventually([&] { return registry.AdapterIds().size() == 1; }));
    EXPECT_TRUE(lab.Adapter(0).released);
    EXPECT_EQ(lab.Adapter(0).closeCalls, 1);
    std::vector<SeenConnection> expected = {{L"Not yet", L"USB 65", 1, L"Orvel USB (COM3)", nullptr},
                                            {L"Not yet", L"USB 65", 0, L"", nullptr},
                                            {L"Not yet", L"USB 65", 1, L"Orvel USB (COM3)", nullptr}};
    EXPECT_EQ(Seen(alerts), expected);
    // The slot id is the same as before, so only the adapter behind it proves that the link is
    // new.
    EXPECT_TRUE(registry.AcquireAdapter("USB 65").adapter->Get() == &lab.Adapter(1));
}

TEST_F(ListenerTest, ASuspectLinkThatAnswersStays) {
    StartWithPhones({L"Orvel USB (COM3)"});
    AdapterLease lease = registry.AcquireAdapter("USB 65");
    // Taken as a baseline, so that reads made before the mark do not count.
    int reads = lab.Adapter(0).modelReads;
    registry.MarkLinkSuspect("USB 65", lease.adapter.get());
    ASSERT_TRUE(Eventually([&] { return registry.SuspectLinks().empty(); }));
    ASSERT_TRUE(CyclesPass());
    // The check reads the model name once, gets an answer and clears the mark; the cycles after it
    // must not read again.
    EXPECT_EQ(lab.Adapter(0).modelReads, reads + 1) << "checked once";
    EXPECT_EQ(lab.AdaptersCreated(), 1u);
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
}

TEST_F(ListenerTest, NoLinkIsCheckedWhilePaused) {
    StartWithPhones({L"Orvel USB (COM3)"});
    lab.Replug(L"Orvel USB (COM3)");
    // Raised before the link is marked, so that no cycle should act on the mark until the pause is
    // lowered.
    registry.RaiseListenerPause();
    int reads = lab.Adapter(0).modelReads;
    registry.MarkLinkSuspect("USB 65", registry.AcquireAdapter("USB 65").adapter.get());
    platform::SleepMs(25000);
    EXPECT_EQ(lab.Adapter(0).modelReads, reads);
    // Only the arrival: during the pause the phone stays known although its link is dead.
    EXPECT_EQ(alerts.Alerts().Count(), 1u);
    registry.LowerListenerPause();
    ASSERT_TRUE(Eventually([&] { return lab.AdaptersCreated() == 2 && registry.AdapterIds().size() == 1; }));
}

TEST_F(ListenerTest, AlertsGoToTheSinkRegisteredAtTheTime) {
    // Without a sink the arrival must still be registered; only its alert is dropped.
    sink = nullptr;
    StartWithPhones({L"Orvel USB (COM3)"});
    EXPECT_EQ(alerts.Alerts().Count(), 0u);

    // A local of the test body, destroyed before TearDown would stop the thread, hence the
    // explicit Stop at the end.
    AlertRecorder later;
    // The listener asks for its sink through the fixture's lambda, so the change reaches a thread
    // that is already running.
    sink = &later;
    lab.Plug(L"Orvel USB (COM4)");
    ASSERT_TRUE(PhonesKnown(2));
    ASSERT_EQ(later.Alerts().Count(), 1u);
    EXPECT_EQ(Seen(later).front().id, L"USB 66");
    listener.Stop();  // before `later` goes
}

TEST_F(ListenerTest, ThrowingCompanionCallsAreSurvived) {
    lab.scansThatThrow = 3;
    lab.mappingsThatThrow = 1;
    StartWithPhones({L"Orvel USB (COM3)"});
    // Three scans throw, so the phone cannot be found before the fourth.
    EXPECT_GE(lab.scans, 4);
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"Orvel USB (COM3)");
}

TEST_F(ListenerTest, ALeaseOutlivesItsPhonesDeparture) {
    StartWithPhones({L"Orvel USB (COM3)"});
    AdapterLease lease = registry.AcquireAdapter("USB 65");
    lab.Unplug(L"Orvel USB (COM3)");
    ASSERT_TRUE(PhonesKnown(0));
    // Arrival and departure have both been reported although the lease still holds the adapter:
    // the alert does not wait for the link to close.
    EXPECT_EQ(alerts.Alerts().Count(), 2u);
    EXPECT_FALSE(lab.Adapter(0).released);

    // Dropping the last holder closes and releases the adapter on this very thread, so the checks
    // below need no wait.
    lease = {};
    EXPECT_EQ(lab.Adapter(0).closeCalls, 1);
    EXPECT_TRUE(lab.Adapter(0).released);
}

TEST_F(ListenerTest, ScanInstanceIsReleasedWhenTheThreadEnds) {
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(CyclesPass(1));
    // Stop returns true once the thread has ended, which makes the two counts below final.
    EXPECT_TRUE(listener.Stop());
    EXPECT_EQ(lab.detectsCreated, 1);
    EXPECT_EQ(lab.detectsReleased, 1);
}

// Stopping lets every phone go without an alert: each link is closed and
// released once, the registries are empty and a restarted listener finds
// the phones again.
TEST_F(ListenerTest, StopClosesEveryLinkWithoutAnAlert) {
    StartWithPhones({L"Orvel USB (COM3)", L"Orvel USB (COM4)"});
    EXPECT_TRUE(listener.Stop());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lab.Adapter(i).closeCalls, 1) << i;
        EXPECT_TRUE(lab.Adapter(i).released) << i;
    }
    // Only the two arrivals; an alert for each phone let go would make four.
    EXPECT_EQ(alerts.Alerts().Count(), 2u);
    EXPECT_EQ(registry.KnownPhoneCount(), 0);
    EXPECT_FALSE(registry.HasAdapters());
    EXPECT_EQ(registry.GetDeviceName(L"USB 65"), L"");
    EXPECT_EQ(lab.misuse, 0);

    ASSERT_TRUE(listener.Start());
    EXPECT_TRUE(PhonesKnown(2));
    // Two adapters from before the stop and two new ones: a closed link is not taken up again.
    EXPECT_EQ(lab.AdaptersCreated(), 4u);
}

// A host alert that takes longer than the stop bound is waited out: the
// bound counts only outside the host.
TEST_F(ListenerTest, StopWaitsOutAnAlertInProgressBeyondTheBound) {
    constexpr std::uint32_t kBoundRealMs = 100;
    platform::Signal entered;
    std::atomic<bool> returned{false};
    alerts.SetHook([&](const testhost::Alert&) {
        entered.Set();
        // Real time, unlike platform::SleepMs: 500 ms inside the alert against a bound of 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * kBoundRealMs));
        returned = true;
    });
    lab.Plug(L"Orvel USB (COM3)");
    ASSERT_TRUE(listener.Start());
    // Stop must be called while the alert is running; called earlier, it could end the thread
    // before the alert began.
    ASSERT_TRUE(entered.WaitFor(120000));
    EXPECT_TRUE(listener.Stop(kBoundRealMs));
    // Already true when Stop returns, so Stop did not give up on the thread after its 100 ms.
    EXPECT_TRUE(returned);
    EXPECT_EQ(lab.detectsReleased, 1);
    EXPECT_TRUE(lab.Adapter(0).released) << "the phone accepted after the alert was let go at the stop";
}

TEST_F(ListenerTest, OnlyOneThreadAtATime) {
    ASSERT_TRUE(listener.Start());
    // Refused while the first thread runs, and that thread is left alone: the Stop below still
    // finds it.
    EXPECT_FALSE(listener.Start());
    EXPECT_TRUE(listener.Stop());
    EXPECT_FALSE(listener.IsRunning());
    EXPECT_TRUE(listener.Start());  // a stopped listener may start again
}

// Real time: Stop must not sit out the waits of the loop, nor pause before
// waking the thread. A fixed pause of 2.1 s would break this bound.
TEST(ListenerStopTest, StopEndsTheThreadMidWait) {
    constexpr long long kStopBoundMs = 1000;
    // At factor 1 a module millisecond is a real one, so the initial wait really lasts 10 s and a
    // Stop that sat it out would miss the bound.
    platform::SetClockFactor(1);
    FakeLab lab;
    ConnectionRegistry registry;
    // Declared after the lab and the registry it works on, so it is destroyed before them.
    CPhoneConnectedListener listener(registry, lab, [] { return nullptr; });
    // Serves as a marker: its fall to 0 is the sign that the thread has started.
    registry.RaiseListenerPause();
    ASSERT_TRUE(listener.Start());
    // The thread clears the pause as it starts, then sits in its 10 s initial wait.
    ASSERT_TRUE(Eventually([&] { return registry.ListenerPauseCount() == 0; }));

    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(listener.Stop());
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(took.count(), kStopBoundMs) << "Stop took that many real ms";
    // Confirms that the thread was still in its initial wait when it was stopped.
    EXPECT_EQ(lab.scans, 0);
}

TEST(ListenerStopTest, StopWithoutStartAndTwiceIsHarmless) {
    FakeLab lab;
    ConnectionRegistry registry;
    CPhoneConnectedListener listener(registry, lab, nullptr);
    // With no thread to end, Stop reports success at once; the same holds for the second Stop
    // below.
    EXPECT_TRUE(listener.Stop());
    EXPECT_TRUE(listener.Start());
    EXPECT_TRUE(listener.Stop());
    EXPECT_TRUE(listener.Stop());
}

TEST(ListenerStopTest, ProcessExitForgetsTheThread) {
    // As at process exit, what the thread uses stays until the very end.
    static FakeLab lab;
    static ConnectionRegistry registry;
    platform::SetClockFactor(kFastClock);
    // Kept by pointer so that it can be destroyed in mid-test while its thread may still be
    // running.
    auto listener = std::make_unique<CPhoneConnectedListener>(registry, lab, nullptr);
    ASSERT_TRUE(listener->Start());
    ASSERT_TRUE(Eventually([&] { return lab.scans > 0; }));  // past the initial wait, holding a scan instance
    lab.Plug(L"Orvel USB (COM3)");
    ASSERT_TRUE(Eventually([&] { return registry.KnownPhoneCount() == 1; }));
    // Lets go of the thread without waiting for it, so IsRunning is false even if the thread has
    // not ended yet.
    listener->StopForProcessExit();
    EXPECT_FALSE(listener->IsRunning());
    listener.reset();
    // The abandoned thread sees the stop signal it shares and ends on its own,
    // releasing its scan instance on the way out.
    EXPECT_TRUE(Eventually([&] { return lab.detectsReleased == 1; })) << "the forgotten thread still runs";
    // The phone's link is left to the system.
    EXPECT_EQ(lab.Adapter(0).closeCalls, 0);
    EXPECT_FALSE(lab.Adapter(0).released);
    // The clock factor outlasts the test, so it is put back for whatever runs next.
    platform::SetClockFactor(1);
}

}  // namespace
}  // namespace rvx::test
