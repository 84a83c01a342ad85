// The six exports: object creation and the checked deletes.
#include "connections/phone_connected_listener.h"
#include "module/core/manufacturer.h"
#include "tests/module/module_fixture.h"

namespace rvx::moduletest {
namespace {

using ExportsTest = ModuleTest;

// Checks the module's exported functions: creating the two kinds of object, deleting them, and the
// two setters that keep a host pointer in the module's state. A delete answers non-zero only when
// it took the object, so a test can offer it wrong pointers and then go on using the real objects.
// The setters return their argument, and what they stored is read back through ModuleRuntime.
TEST_F(ExportsTest, DeleteRefusesAnObjectOfTheOtherClassAndLeavesItAlive) {
    IPelmManufacturer* main = CreateManufacturerInterface(&host);
    IPelmManufacturerExt* ext = CreateManufacturerInterfaceExt(&host);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(ext, nullptr);

    EXPECT_EQ(DeleteManufacturerInterface(reinterpret_cast<IPelmManufacturer*>(ext)), 0);
    EXPECT_EQ(DeleteManufacturerInterfaceExt(reinterpret_cast<IPelmManufacturerExt*>(main)), 0);

    // Starts at a value other than the expected 0, so the call has to write it.
    int result = 7;
    EXPECT_EQ(ext->CompareVersionStrings("a", "a", &result), 0);  // still alive
    EXPECT_EQ(result, 0);
    EXPECT_EQ(main->CheckUser(L"VaruvAzi", L""), 0);

    EXPECT_NE(DeleteManufacturerInterface(main), 0);
    EXPECT_NE(DeleteManufacturerInterfaceExt(ext), 0);
}

TEST_F(ExportsTest, DeleteAnswersZeroForNullForeignAndAlreadyDeletedObjects) {
    // Its address is neither null nor anything a create function returned.
    int hostMade = 0;
    EXPECT_EQ(DeleteManufacturerInterface(nullptr), 0);
    EXPECT_EQ(DeleteManufacturerInterfaceExt(nullptr), 0);
    EXPECT_EQ(DeleteManufacturerInterface(reinterpret_cast<IPelmManufacturer*>(&hostMade)), 0);
    EXPECT_EQ(DeleteManufacturerInterfaceExt(reinterpret_cast<IPelmManufacturerExt*>(&hostMade)), 0);

    IPelmManufacturer* main = CreateManufacturerInterface(&host);
    EXPECT_NE(DeleteManufacturerInterface(main), 0);
    // The object is gone by now, so the answer cannot come from reading it.
    EXPECT_EQ(DeleteManufacturerInterface(main), 0);
}

TEST_F(ExportsTest, TwoObjectsAreIndependent) {
    auto* first = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    auto* second = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    ASSERT_NE(first, second);
    hostobj::HostSessionParameters session(L"AT", L"de");
    EXPECT_EQ(first->Initialize(&session, L"first folder"), 0);
    EXPECT_EQ(first->WorkingFolder(), L"first folder");
    EXPECT_EQ(second->WorkingFolder(), L"");
    // The session gave the first object German texts; the second keeps the ones it was made with.
    EXPECT_NE(first->LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"),
              second->LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"));
    DeleteManufacturerInterface(first);
    DeleteManufacturerInterface(second);
}

TEST_F(ExportsTest, SetReportServerAccessInterfaceReturnsItsArgument) {
    int anything = 0;
    std::atomic<void*>& stored = ModuleRuntime::Instance().State().reportServerAccess;
    EXPECT_EQ(SetReportServerAccessInterface(&anything), &anything);
    EXPECT_EQ(stored.load(), &anything);
    int other = 0;
    EXPECT_EQ(SetReportServerAccessInterface(&other), &other);
    EXPECT_EQ(stored.load(), &other);
    // Null is stored like any other pointer, which also leaves no address of a local behind.
    EXPECT_EQ(SetReportServerAccessInterface(nullptr), nullptr);
    EXPECT_EQ(stored.load(), nullptr);
}

TEST_F(ExportsTest, RepeatedAlertRegistrationReplacesTheSinkWithOneListener) {
    testhost::AlertRecorder first, second;
    EXPECT_EQ(SetConnectionAlertInterface(&first), &first);
    ModuleState& state = ModuleRuntime::Instance().State();
    // Kept as a plain pointer, to compare the listener's identity after the second registration.
    CPhoneConnectedListener* listener = state.listener.get();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(SetConnectionAlertInterface(&second), &second);
    // The same listener goes on; only the sink it reports to has changed.
    EXPECT_EQ(state.listener.get(), listener);
    EXPECT_EQ(state.alertSink.load(), &second);
}

}  // namespace
}  // namespace rvx::moduletest
