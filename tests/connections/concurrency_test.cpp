// Host threads reading the registries while phones come and go under the
// listener. Run natively under ThreadSanitizer too.
#include <algorithm>
#include <random>
#include <thread>

#include "listener_fixture.h"

namespace rvx::test {
namespace {

// An alert a host can use: the table's text, a slot's id and a state. The
// name is not checked against the state: the listener may change the live
// entry between the host's reads.
bool SoundAlert(const testhost::Alert& a) {
    const auto& ids = ConnectionIds();
    bool knownId = std::find(ids.begin(), ids.end(), a.id) != ids.end();
    return a.hasConnection && knownId && a.text == L"Not yet" && (a.state == 0 || a.state == 1);
}

class ChurningBench {
public:
    explicit ChurningBench(FakeLab& lab) : lab_(lab) {}
    void Step() {
        std::uniform_int_distribution<int> port(1, 10);
        std::wstring name = L"Orvel USB (COM" + std::to_wstring(port(random_)) + L")";
        auto it = std::find(plugged_.begin(), plugged_.end(), name);
        if (it != plugged_.end()) {
            lab_.Unplug(name);
            plugged_.erase(it);
        } else if (plugged_.size() < kConnectionCount) {
            lab_.Plug(name);
            plugged_.push_back(name);
        }
    }

private:
    FakeLab& lab_;
    std::mt19937 random_{12345};
    std::vector<std::wstring> plugged_;
};

TEST_F(ListenerTest, HostReadsWhilePhonesComeAndGo) {
    ASSERT_TRUE(listener.Start());
    std::atomic<bool> done{false};
    std::atomic<int> badResults{0};

    std::thread bench([&] {
        ChurningBench churn(lab);
        std::int64_t end = platform::NowMs() + 150000;
        while (platform::NowMs() < end) {
            churn.Step();
            platform::SleepMs(3000);
        }
        done = true;
    });

    auto reader = [&](int seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> slot(0, kConnectionCount - 1);
        AlertRecorder readingSink;
        while (!done) {
            ConnectionListRecorder list;
            TextHolder error;
            if (registry.GetConnections(&list, &error, &readingSink) != 0 ||
                list.Connections().Count() != kConnectionCount)
                ++badResults;
            std::string id(NarrowConnectionIds()[slot(random)]);
            if (AdapterLease lease = registry.AcquireAdapter(id)) {
                char model[kModelNameBufferSize] = {};
                lease.Call([&](DataAdapter& a) { return a.GetModelName(model, kModelNameBufferSize); });
                platform::SleepMs(500);  // a product working while its phone may leave
                lease.Call([&](DataAdapter& a) { return a.GetModelName(model, kModelNameBufferSize); });
            }
            registry.GetDeviceName(std::wstring(ConnectionIds()[slot(random)]));
        }
        const auto& seen = readingSink.Alerts();
        if (seen.CountMatching(SoundAlert) != seen.Count()) ++badResults;
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) readers.emplace_back(reader, i);

    bench.join();
    for (auto& r : readers) r.join();
    ASSERT_TRUE(listener.Stop());

    EXPECT_EQ(badResults, 0);
    EXPECT_EQ(lab.misuse, 0);
    EXPECT_GT(lab.AdaptersCreated(), 4u);
    // Counted, listed and registered phones agree.
    EXPECT_EQ(static_cast<std::size_t>(registry.KnownPhoneCount()), registry.ConnectedPhones().size());
    EXPECT_EQ(registry.AdapterIds().size(), registry.ConnectedPhones().size());
}

}  // namespace
}  // namespace rvx::test
