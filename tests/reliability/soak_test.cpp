// The soak: eight lab phones arrive and leave at random, one change at a
// time, while host threads run every kind of phone operation on them. Every
// change the lab made is alerted exactly once and in order, the connection
// table matches the lab whenever the lab is quiet, and every operation ends
// with its stated result: 0 when its phone stayed as it was throughout.
//
// RVX_SOAK_SEED (a number; else one drawn and printed), RVX_SOAK_CYCLES (the
// changes to make, 2000 unless set) and RVX_SOAK_SECONDS (real seconds after
// which no further change is made, 45 unless set; 0: no limit) and
// RVX_SOAK_HOSTS (host threads, 4 unless set) shape a run; scripts/soak runs
// the long one.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <sstream>
#include <thread>

#include "connections/connection_registry.h"
#include "tests/reliability/host_operations.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/support/wait_until.h"

namespace rvx::reliability {
namespace {

constexpr int kPhones = 8;
constexpr int kSlots = 8;
constexpr int kHostThreads = 4;
constexpr int kFirstSlotNumber = 65;
constexpr unsigned kDefaultCycles = 2000;
constexpr unsigned kDefaultSeconds = 45;
// A change is held this many listener rounds at least, and up to
// kExtraRounds more, drawn.
constexpr int kHeldRounds = 2;
constexpr int kExtraRounds = 2;
// One in this many operations is an update.
constexpr int kUpdateShare = 10;
constexpr int kYes = 5;
// Generous bound for what the module must have done (module ms): holds on a
// loaded machine and under Wine, where the host threads' XML work runs one
// thread at a time, so an alert can wait for an operation that still holds
// the old port of its slot while queued behind the other threads' scans.
constexpr std::uint32_t kSoakBound = 3000000;
constexpr Operation kOtherOperations[] = {Operation::Info, Operation::Offers, Operation::SelfTest, Operation::Backup,
                                          Operation::ManualTest};

unsigned EnvironmentNumber(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

std::wstring SlotId(int slot) { return L"USB " + std::to_wstring(kFirstSlotNumber + slot); }

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

// What the lab did to one phone and what the host was told about it.
struct PhoneRecord {
    bool present = false;   // in the lab
    bool updating = false;  // an update of the soak's runs on it
    int generation = 0;     // raised by every change
    std::wstring portName;  // its arrival alert's name
    std::wstring slot;      // where its last arrival alert put it; empty once it left
    std::wstring imei;
    std::vector<int> changes;  // 1 plugged in, 0 pulled out, in order
    std::vector<int> alerted;  // the alerts' states for it, in order
};

// Operations and their results, per kind.
struct Tally {
    std::map<std::string, std::map<int, int>> results;
    int total = 0;
    int disturbed = 0;
};

class SoakTest : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        AddPhones(kPhones);
        for (int number = 1; number <= kPhones; ++number) {
            PhoneRecord& phone = phones_[number];
            phone_lab::Phone lab(number);
            phone.portName = platform::Utf8ToWide(lab.Get("port_name"));
            phone.imei = platform::Utf8ToWide(lab.Get("imei"));
        }
        host.SetDefaultAnswer(testhost::UserAnswer{0, kYes, {}});
        checker_ = std::this_thread::get_id();
        alerts.SetHook([this](const testhost::Alert& alert) { Take(alert); });
        SetConnectionAlertInterface(&alerts);
        operations_ = std::make_unique<HostOperations>(host);
    }
    void TearDown() override {
        operations_.reset();
        ReliabilityTest::TearDown();
    }

    // A listener alert, matched to the phone it is about (the table's own
    // alerts, sent on the checker's thread by GetConnections, are not).
    void Take(const testhost::Alert& alert) {
        if (alert.thread == checker_) return;
        std::lock_guard<std::mutex> guard(lock_);
        ++listenerAlerts_;
        for (auto& [number, phone] : phones_) {
            bool about = alert.state == 1 ? alert.name == phone.portName : alert.id == phone.slot;
            if (!about) continue;
            phone.alerted.push_back(alert.state);
            phone.slot = alert.state == 1 ? alert.id : std::wstring();
            return;
        }
        Fail("an alert for no phone: " + Utf8(alert.id) + " state " + std::to_string(alert.state) + " " +
             Utf8(alert.name));
    }
    void Fail(const std::string& what) { failures_.push_back(what); }

    // ---- the lab's side: one change at a time ----

    bool MakeOneChange(std::mt19937& random) {
        ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
        if (!WaitUntil([&] { return registry.ListenerPauseCount() == 0; }, "an update's pause to end")) return false;
        int number = 0;
        bool plugIn = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            std::vector<int> free;
            for (const auto& [n, phone] : phones_)
                if (!phone.updating) free.push_back(n);
            if (free.empty()) return true;
            number = free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random)];
            PhoneRecord& phone = phones_[number];
            phone.present = plugIn = !phone.present;
            ++phone.generation;
            phone.changes.push_back(plugIn ? 1 : 0);
            ++changes_;
        }
        int rounds = phone_lab::CallCount("GetDeviceList") + kHeldRounds +
                     std::uniform_int_distribution<int>(0, kExtraRounds)(random);
        if (plugIn)
            phone_lab::Phone(number).Attach();
        else
            phone_lab::Phone(number).Detach();
        const std::string change = "phone " + std::to_string(number) + (plugIn ? " plugged in" : " pulled out");
        return WaitUntil([&] { return phone_lab::CallCount("GetDeviceList") >= rounds; }, change + " held") &&
               WaitForAlerts(change) && TableMatchesTheLab(change);
    }

    bool WaitForAlerts(const std::string& change) {
        std::unique_lock<std::mutex> guard(lock_);
        // The wait is on the module's clock: a condition wait in slices.
        std::int64_t deadline = platform::NowMs() + kSoakBound;
        while (listenerAlerts_ < changes_ && failures_.empty() && platform::NowMs() < deadline) {
            guard.unlock();
            platform::SleepMs(platform::test::kDefaultPollMs);
            guard.lock();
        }
        if (!failures_.empty()) return false;
        if (listenerAlerts_ != changes_) {
            Fail("after " + change + ": " + std::to_string(listenerAlerts_) + " alerts for " +
                 std::to_string(changes_) + " changes");
            return false;
        }
        for (const auto& [number, phone] : phones_)
            if (phone.alerted != phone.changes) {
                Fail("after " + change + ": phone " + std::to_string(number) + " alerted out of order");
                return false;
            }
        return true;
    }

    // The registries hold exactly the lab's phones, and GetConnections says so.
    bool TableMatchesTheLab(const std::string& change) {
        std::map<std::wstring, std::wstring> expected;  // slot: port name
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (const auto& [number, phone] : phones_)
                if (phone.present) expected[phone.slot] = phone.portName;
        }
        ConnectionRegistry& registry = ModuleRuntime::Instance().Connections();
        auto recorded = [&] {
            std::vector<std::string> ids = registry.AdapterIds();
            if (ids.size() != expected.size()) return false;
            for (const std::string& id : ids)
                if (expected.count(platform::AnsiToWide(id)) == 0) return false;
            return registry.KnownPhoneCount() == static_cast<int>(expected.size());
        };
        if (!WaitUntil(recorded, "the registries after " + change)) return false;
        std::vector<HostOperations::SlotState> slots;
        if (operations_->Connections(slots) != 0 || slots.size() != static_cast<std::size_t>(kSlots)) {
            Report("GetConnections failed after " + change);
            return false;
        }
        for (int slot = 0; slot < kSlots; ++slot) {
            const HostOperations::SlotState& seen = slots[slot];
            auto phone = expected.find(seen.id);
            bool connected = phone != expected.end();
            if (seen.id != SlotId(slot) || seen.state != (connected ? 1 : 0) ||
                (connected && seen.name != phone->second)) {
                Report("after " + change + ": " + Utf8(seen.id) + " state " + std::to_string(seen.state) + " " +
                       Utf8(seen.name) + " does not match the lab");
                return false;
            }
        }
        for (const auto& [slot, portName] : expected) {
            for (const auto& [number, phone] : Snapshot())
                if (phone.slot == slot && phone_lab::Phone(number).Get("connection") != Utf8(slot)) {
                    Report("after " + change + ": the lab's phone " + std::to_string(number) + " is not on " +
                           Utf8(slot));
                    return false;
                }
        }
        return true;
    }

    bool WaitUntil(const std::function<bool()>& done, const std::string& what) {
        if (platform::test::WaitUntil(done, kSoakBound)) return true;
        Report("waited in vain for " + what);
        return false;
    }
    void Report(const std::string& what) {
        std::lock_guard<std::mutex> guard(lock_);
        Fail(what);
    }
    std::map<int, PhoneRecord> Snapshot() {
        std::lock_guard<std::mutex> guard(lock_);
        return phones_;
    }

    // ---- the host's side: operations on whatever phone is there ----

    void RunHost(unsigned seed) {
        std::mt19937 random(seed);
        while (!stop_.load()) {
            int number = 0;
            PhoneOnSlot target;
            int generation = 0;
            {
                std::lock_guard<std::mutex> guard(lock_);
                std::vector<int> served;
                for (const auto& [n, phone] : phones_)
                    if (phone.present && !phone.slot.empty() && !phone.updating) served.push_back(n);
                if (!served.empty()) {
                    number = served[std::uniform_int_distribution<std::size_t>(0, served.size() - 1)(random)];
                    const PhoneRecord& phone = phones_[number];
                    target = {phone.slot, phone.imei, platform::Utf8ToWide(kPhoneModel)};
                    generation = phone.generation;
                }
            }
            if (number == 0) {
                platform::SleepMs(platform::test::kDefaultPollMs);
                continue;
            }
            bool update = std::uniform_int_distribution<int>(1, kUpdateShare)(random) == 1;
            if (update)
                RunUpdate(number, target, generation, random);
            else
                RunOther(number, target, generation, random);
        }
    }

    void RunOther(int number, const PhoneOnSlot& target, int generation, std::mt19937& random) {
        Operation operation =
            kOtherOperations[std::uniform_int_distribution<std::size_t>(0, std::size(kOtherOperations) - 1)(random)];
        std::shared_lock<std::shared_mutex> phoneInUse(phoneLocks_[number]);
        Check(operation, number, generation, operations_->Run(operation, target));
    }

    // An update has its phone to itself, as a host gives it.
    void RunUpdate(int number, const PhoneOnSlot& target, int generation, std::mt19937& random) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            PhoneRecord& phone = phones_[number];
            if (phone.generation != generation || phone.updating) return;
            phone.updating = true;
        }
        {
            std::unique_lock<std::shared_mutex> phoneInUse(phoneLocks_[number]);
            std::vector<std::wstring> offered;
            int info = operations_->Info(target, &offered);
            if (info != 0 || offered.empty()) {
                Check(Operation::Info, number, generation, info);
            } else {
                std::wstring id = offered[std::uniform_int_distribution<std::size_t>(0, offered.size() - 1)(random)];
                Check(Operation::Update, number, generation, operations_->Run(Operation::Update, target, id));
            }
        }
        std::lock_guard<std::mutex> guard(lock_);
        phones_[number].updating = false;
    }

    void Check(Operation operation, int number, int generation, int result) {
        std::lock_guard<std::mutex> guard(lock_);
        bool disturbed = phones_[number].generation != generation;
        ++tally_.total;
        if (disturbed) ++tally_.disturbed;
        ++tally_.results[NameOf(operation)][result];
        bool stated = disturbed ? StatedResults(operation).count(result) == 1 : result == 0;
        if (!stated)
            Fail(std::string(NameOf(operation)) + " on phone " + std::to_string(number) + " gave " +
                 std::to_string(result) + (disturbed ? " after its phone changed" : " with its phone in place"));
    }

    std::unique_ptr<HostOperations> operations_;
    std::thread::id checker_;
    std::mutex lock_;
    std::map<int, PhoneRecord> phones_;
    std::shared_mutex phoneLocks_[kPhones + 1];
    int changes_ = 0;
    int listenerAlerts_ = 0;
    std::vector<std::string> failures_;
    Tally tally_;
    std::atomic<bool> stop_{false};
};

TEST_F(SoakTest, EightPhonesComeAndGoWhileTheHostRunsOperations) {
    const unsigned seed = EnvironmentNumber("RVX_SOAK_SEED", std::random_device{}());
    const unsigned cycles = EnvironmentNumber("RVX_SOAK_CYCLES", kDefaultCycles);
    const unsigned seconds = EnvironmentNumber("RVX_SOAK_SECONDS", kDefaultSeconds);
    std::cout << "soak: seed " << seed << " (RVX_SOAK_SEED), up to " << cycles << " cycles"
              << (seconds ? ", up to " + std::to_string(seconds) + " s" : std::string()) << std::endl;
    RecordProperty("seed", std::to_string(seed));

    std::mt19937 random(seed);
    std::vector<std::thread> hosts;
    const unsigned hostThreads = EnvironmentNumber("RVX_SOAK_HOSTS", kHostThreads);
    for (unsigned i = 0; i < hostThreads; ++i) hosts.emplace_back([this, seed, i] { RunHost(seed + 1 + i); });

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    unsigned cycle = 0;
    bool held = true;
    while (cycle < cycles && (seconds == 0 || elapsed() < seconds)) {
        ++cycle;
        held = MakeOneChange(random);
        if (!held) break;
    }
    stop_ = true;
    for (std::thread& thread : hosts) thread.join();
    if (held) held = WaitForAlerts("the last operations") && TableMatchesTheLab("the last operations");

    std::ostringstream figures;
    figures << "soak: seed " << seed << ", " << cycle << " cycles, " << tally_.total << " operations ("
            << tally_.disturbed << " with their phone changing), " << listenerAlerts_ << " alerts, " << elapsed()
            << " s";
    for (const auto& [operation, results] : tally_.results) {
        figures << "\n  " << operation << ":";
        for (const auto& [result, count] : results) figures << " " << result << " x" << count;
    }
    std::cout << figures.str() << std::endl;
    for (const std::string& failure : failures_)
        ADD_FAILURE() << failure << " (seed " << seed << ", cycle " << cycle << ")";
    EXPECT_TRUE(held) << "seed " << seed << ", cycle " << cycle;
    EXPECT_GT(tally_.total, 0);
}

}  // namespace
}  // namespace rvx::reliability
