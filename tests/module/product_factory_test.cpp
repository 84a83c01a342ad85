// The factory reads a phone's model through its adapter lease: a slow phone
// holds up nobody else, and calls into one phone never interleave.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "connections/companion_calls.h"
#include "connections/connection_registry.h"
#include "host/test_host/test_host.h"
#include "module/core/product_factory.h"
#include "platform/platform.h"
#include "product/product.h"
#include "product_ext/product_ext.h"
#include "tests/support/test_owned_adapter.h"

namespace rvx {
namespace {

// A phone whose model read can be held up, counted and made to throw.
class ScriptedAdapter final : public test::QuietDataAdapter {
public:
    explicit ScriptedAdapter(const char* model) : model_(model) {}

    // Counts the caller in before any waiting and out after it, so every call held up here shows
    // as being inside. maxInside keeps the highest count seen.
    int GetModelName(char* buffer, int size) override {
        int inside = ++inside_;
        int expected = maxInside.load();
        // Raises the maximum without a lock. A failed exchange reloads expected, so the loop ends
        // once this count is stored or another thread has stored one at least as high.
        while (inside > expected && !maxInside.compare_exchange_weak(expected, inside)) {
        }
        entered.Set();
        if (holdUp) release.Wait();
        platform::SleepMs(holdEachMs);
        if (onRead) onRead();
        --inside_;
        // Thrown only after the count has gone down again, so a failed read does not look like a
        // call still inside.
        if (throws) throw std::runtime_error("link fault");
        std::strncpy(buffer, model_, static_cast<std::size_t>(size) - 1);
        return 0;
    }

    bool holdUp = false;
    bool throws = false;
    std::uint32_t holdEachMs = 0;
    std::function<void()> onRead;  // inside the model read, after the wait
    std::atomic<int> maxInside{0};
    platform::Signal entered, release;

private:
    const char* model_;
    std::atomic<int> inside_{0};
};

class ProductFactoryTest : public ::testing::Test {
protected:
    void Connect(const char* id, ScriptedAdapter& adapter) {
        // The sixth character of the id becomes the port digit: "USB 65" gives "Orvel USB (COM5)"
        // and "USB 66" gives "Orvel USB (COM6)". Ids therefore need at least six characters, and
        // tests that match phones by name rely on this form.
        ConnectedPhone phone{id, std::string("Orvel USB (COM") + id[5] + ")", "device", 1};
        ASSERT_TRUE(registry.AcceptPhone(phone, std::make_shared<OpenAdapter>(companions, &adapter), L"device"));
    }

    test::ReleaseOnlyCompanions companions;
    ConnectionRegistry registry;
    ProductFactory factory{registry, L""};
    ScriptedAdapter slow{"Orvel M10(QH-101)"};
    ScriptedAdapter quick{"C21-1(QH-103)"};
};

constexpr auto kOthersBound = std::chrono::seconds(10);

TEST_F(ProductFactoryTest, ASlowPhoneHoldsUpNoOtherPhone) {
    Connect("USB 65", slow);
    Connect("USB 66", quick);
    slow.holdUp = true;
    auto held = std::async(std::launch::async, [&] { return factory.ReadModelName(L"USB 65"); });
    // Only when the slow read is known to be inside the adapter do the other calls start;
    // otherwise they could finish before there was anything to wait for.
    ASSERT_TRUE(slow.entered.WaitFor(60000));

    auto others = std::async(std::launch::async, [&] {
        testhost::ConnectionListRecorder list;
        int listed = registry.GetConnections(&list, nullptr, nullptr);
        return std::make_pair(listed, factory.ReadModelName(L"USB 66"));
    });
    bool finished = others.wait_for(kOthersBound) == std::future_status::ready;
    // Released before the assertion, because a future from std::async waits for its task when
    // destroyed. With the slow read still held, a failed assertion would hang the test instead of
    // reporting.
    slow.release.Set();
    ASSERT_TRUE(finished) << "the other phone waited for the slow one";
    auto [listed, model] = others.get();
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(model, L"C21-1(QH-103)");
    EXPECT_EQ(held.get(), L"Orvel M10(QH-101)");
}

TEST_F(ProductFactoryTest, CallsIntoOnePhoneNeverInterleave) {
    Connect("USB 65", slow);
    // Keeps each read inside the adapter for 20 ms, so that overlapping calls would meet there.
    // The 20 reads, one after another, take about 400 ms.
    slow.holdEachMs = 20;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            for (int n = 0; n < 5; ++n) EXPECT_EQ(factory.ReadModelName(L"USB 65"), L"Orvel M10(QH-101)");
        });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(slow.maxInside.load(), 1);
}

TEST_F(ProductFactoryTest, AThrowingModelReadIsAFailedRead) {
    Connect("USB 65", slow);
    slow.throws = true;
    platform::DebugCapture debug;
    // The exception stops inside the factory: the caller sees an empty name and a debug line, and
    // MakeProduct turns the same failure into a null product.
    EXPECT_EQ(factory.ReadModelName(L"USB 65"), L"");
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Get Model Name Fail"));
    EXPECT_EQ(factory.MakeProduct(L"USB 65", nullptr, nullptr, L""), nullptr);
}

// The phone leaves while its model is read: the factory's check passed,
// but there is no entry left to serve it through.
TEST_F(ProductFactoryTest, APhoneThatLeavesDuringTheModelCheckGetsNoProduct) {
    Connect("USB 65", slow);
    Connect("USB 66", quick);  // the registry still has adapters afterwards
    CSessionParameters* noSession = nullptr;
    // Shows that a product is made while the phone is connected, so the null results below come
    // from its leaving and not from the setup.
    ASSERT_NE(factory.MakeProductExt(L"USB 65", noSession, L""), nullptr);
    // Runs inside the model read and takes the phone through a whole departure: a list naming only
    // COM6 leaves the COM5 phone absent, then its entry is taken and the departure finished. The
    // registry must allow all this while the read is still under way.
    slow.onRead = [&] {
        std::vector<DeviceInfo> onlyTheOther = {{L"Orvel USB (COM6)", L"device"}};
        registry.ReconcileMappingList(onlyTheOther);
        std::vector<SlotLink> absent = registry.AbsentPhoneLinks();
        ASSERT_EQ(absent.size(), 1u);
        std::optional<DepartedPhone> departed = registry.TakePhone(absent.front());
        ASSERT_TRUE(departed.has_value());
        registry.FinishDeparture(departed->phone.connectionId);
    };
    EXPECT_EQ(factory.MakeProductExt(L"USB 65", noSession, L""), nullptr);
    // By now the phone has already left, so this call starts with an id that the registry no
    // longer serves.
    EXPECT_EQ(factory.MakeProduct(L"USB 65", nullptr, noSession, L""), nullptr);
}

}  // namespace
}  // namespace rvx
