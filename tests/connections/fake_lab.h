#pragma once
// In-test stand-in: a small phone bench behind CompanionCalls (scan count,
// port mapping, adapters). What the module tells the host goes to the test
// host's recorders.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "connections/companion_calls.h"
#include "connections/connection_ids.h"
#include "connections/device_info_list.h"
#include "connections/port_number.h"
#include "host/test_host/test_host.h"
#include "platform/platform.h"
#include "rvx/host.h"

namespace rvx::test {

class FakeLab;

class FakeAdapter final : public DataAdapter {
public:
    FakeAdapter(std::atomic<int>& misuse, int createdForPort) : createdForPort(createdForPort), misuse_(misuse) {}

    int OpenPort(int port, const char* connectionId) override;
    int ClosePort() override {
        Touch();
        ++closeCalls;
        return 0;
    }
    // Answers as a phone while its link lives: a phone unplugged, or a
    // device of another make, does not.
    int GetModelName(char* buffer, int size) override {
        Touch();
        ++modelReads;
        if (!answers) return kNoAnswer;
        std::strncpy(buffer, "Orvel M10", static_cast<std::size_t>(size) - 1);
        return 0;
    }
    static constexpr int kNoAnswer = 3;
    int GetTypeDesignator(char*, int) override { return Touch(); }
    int GetCPC(char*, int) override { return Touch(); }
    int GetIMEINumber(char*, int) override { return Touch(); }
    int GetHWID(char*, int) override { return Touch(); }
    int GetSWVersion(char*, int) override { return Touch(); }
    int GetPsnNumber(char*, int) override { return Touch(); }
    int GetSelfTestResult(int, int*) override { return Touch(); }
    int GetHardwareTest(int, int*) override { return Touch(); }
    int RestartPhone() override { return Touch(); }
    int GetLastErrorText(char*, int) override { return Touch(); }

    const int createdForPort;
    std::atomic<int> openedPort{-1};
    std::string openedAs;  // written once, by the listener, before it shares the adapter
    std::atomic<int> openResult{0};
    std::atomic<int> closeCalls{0};
    std::atomic<bool> released{false};
    std::atomic<bool> answers{true};
    std::atomic<int> modelReads{0};

private:
    // Any call on a released instance would be a use after free in real life.
    int Touch() {
        if (released) ++misuse_;
        return 0;
    }

    std::atomic<int>& misuse_;
};

inline int FakeAdapter::OpenPort(int port, const char* connectionId) {
    Touch();
    openedPort = port;
    openedAs = connectionId ? connectionId : "";
    return openResult;
}

class FakeLab final : public CompanionCalls {
public:
    // ---- Driving the bench ----
    void Plug(const std::wstring& portName, const std::wstring& deviceName = L"Orvel M10") {
        std::lock_guard<std::mutex> guard(lock_);
        mapping_.push_back({portName, deviceName});
        ++deviceCount_;
    }
    // The phone's links are lost for good, as a serial link's would be.
    void Unplug(const std::wstring& portName) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it =
            std::find_if(mapping_.begin(), mapping_.end(), [&](const DeviceInfo& d) { return d.portName == portName; });
        if (it == mapping_.end()) return;
        mapping_.erase(it);
        --deviceCount_;
        LoseLinks(portName);
    }
    // Out and back in between two scans: count and mapping as before, the
    // links lost.
    void Replug(const std::wstring& portName) {
        std::lock_guard<std::mutex> guard(lock_);
        LoseLinks(portName);
    }
    // A serial device of another make on this port: it opens, but does not
    // answer as a phone.
    void MakeForeign(const std::wstring& portName) {
        std::lock_guard<std::mutex> guard(lock_);
        foreignPorts_.push_back(NumberOf(portName));
    }
    // Scan count and mapping apart, for the cases where they disagree.
    void SetDeviceCount(int count) {
        std::lock_guard<std::mutex> guard(lock_);
        deviceCount_ = count;
    }
    void SetMapping(std::vector<DeviceInfo> mapping) {
        std::lock_guard<std::mutex> guard(lock_);
        mapping_ = std::move(mapping);
    }
    // Results of the next OpenPort / CreateDataAdapter calls, then 0.
    void QueueOpenResults(std::deque<int> results) {
        std::lock_guard<std::mutex> guard(lock_);
        openResults_ = std::move(results);
    }
    void QueueCreateResults(std::deque<int> results) {
        std::lock_guard<std::mutex> guard(lock_);
        createResults_ = std::move(results);
    }
    std::atomic<int> scansThatThrow{0};
    std::atomic<int> mappingsThatThrow{0};

    // ---- Observations ----
    std::atomic<int> scans{0};
    std::atomic<std::int64_t> firstScanAtMs{-1};
    std::atomic<int> misuse{0};
    std::atomic<int> detectsCreated{0};
    std::atomic<int> detectsReleased{0};
    std::atomic<int> releaseCalls{0};

    std::vector<std::string> ScannedNames() const {
        std::lock_guard<std::mutex> guard(lock_);
        return scannedNames_;
    }
    bool ScannedNamesZeroFilled() const {
        std::lock_guard<std::mutex> guard(lock_);
        return namesZeroFilled_;
    }
    std::size_t AdaptersCreated() const {
        std::lock_guard<std::mutex> guard(lock_);
        return adapters_.size();
    }
    FakeAdapter& Adapter(std::size_t index) {
        std::lock_guard<std::mutex> guard(lock_);
        return *adapters_.at(index);
    }

    // ---- CompanionCalls ----
    int CreateDataAdapter(DataAdapter** adapter, int port) override {
        std::lock_guard<std::mutex> guard(lock_);
        int result = Next(createResults_);
        if (result != 0) return result;
        adapters_.push_back(std::make_unique<FakeAdapter>(misuse, port));
        adapters_.back()->openResult = Next(openResults_);
        if (std::find(foreignPorts_.begin(), foreignPorts_.end(), port) != foreignPorts_.end())
            adapters_.back()->answers = false;
        *adapter = adapters_.back().get();
        return 0;
    }
    int ReleaseDataAdapter(DataAdapter** adapter) override {
        ++releaseCalls;
        if (!adapter || !*adapter) return 1;
        auto* fake = static_cast<FakeAdapter*>(*adapter);
        if (fake->released.exchange(true)) ++misuse;
        *adapter = nullptr;
        return 0;  // the instance stays allocated so later misuse is seen, not crashed on
    }
    PhoneDetect* CreatePhoneDetect() override {
        ++detectsCreated;
        return &detect_;
    }
    void ReleasePhoneDetect(PhoneDetect* detect) override {
        if (detect == &detect_) ++detectsReleased;
    }
    int GetMapingList(DeviceInfoSink* list) override {
        if (mappingsThatThrow > 0 && mappingsThatThrow-- > 0) throw std::runtime_error("mapping fault");
        std::lock_guard<std::mutex> guard(lock_);
        list->Clear();
        for (const DeviceInfo& d : mapping_) list->Add(d.portName.c_str(), d.deviceName.c_str());
        return 0;
    }

private:
    class Detect final : public PhoneDetect {
    public:
        explicit Detect(FakeLab& lab) : lab_(lab) {}
        int GetDeviceList(const char* const* names, int* count, char*, int) override { return lab_.Scan(names, count); }

    private:
        FakeLab& lab_;
    };

    int Scan(const char* const* names, int* count) {
        std::int64_t unset = -1;
        firstScanAtMs.compare_exchange_strong(unset, platform::NowMs());
        ++scans;
        if (scansThatThrow > 0 && scansThatThrow-- > 0) throw std::runtime_error("scan fault");
        std::lock_guard<std::mutex> guard(lock_);
        if (scannedNames_.empty()) RecordNames(names);
        *count = deviceCount_;
        return 0;
    }

    void RecordNames(const char* const* names) {
        constexpr std::size_t kBuffer = 20;
        for (int i = 0; i < kModelUsbNameCount; ++i) {
            scannedNames_.emplace_back(names[i]);
            for (std::size_t b = scannedNames_.back().size(); b < kBuffer; ++b)
                if (names[i][b] != 0) namesZeroFilled_ = false;
        }
    }

    static int NumberOf(const std::wstring& portName) {
        return PortNumberOf(platform::WideToAnsi(portName)).value_or(-1);
    }
    void LoseLinks(const std::wstring& portName) {
        for (auto& adapter : adapters_)
            if (adapter->createdForPort == NumberOf(portName)) adapter->answers = false;
    }

    static int Next(std::deque<int>& results) {
        if (results.empty()) return 0;
        int result = results.front();
        results.pop_front();
        return result;
    }

    mutable std::mutex lock_;
    std::vector<DeviceInfo> mapping_;
    int deviceCount_ = 0;
    std::deque<int> openResults_;
    std::deque<int> createResults_;
    std::vector<int> foreignPorts_;
    std::vector<std::unique_ptr<FakeAdapter>> adapters_;
    std::vector<std::string> scannedNames_;
    bool namesZeroFilled_ = true;
    Detect detect_{*this};
};

// ---- The host side: the test host's recorders ----

using testhost::AlertRecorder;
using testhost::ConnectionListRecorder;
using TextHolder = hostobj::HostString;

// What a test expects of one alert or listed connection (no text for a listed one).
struct SeenConnection {
    std::wstring text;
    std::wstring id;
    int state = -1;
    std::wstring name;
    IDeviceConnection* object = nullptr;  // the alert's connection; not compared

    bool operator==(const SeenConnection& o) const {
        return text == o.text && id == o.id && state == o.state && name == o.name;
    }
};

inline std::vector<SeenConnection> Seen(const AlertRecorder& alerts) {
    std::vector<SeenConnection> seen;
    for (const testhost::Alert& a : alerts.Alerts().Items())
        seen.push_back({a.text, a.id, a.state, a.name, a.connection});
    return seen;
}

inline std::vector<SeenConnection> Listed(const ConnectionListRecorder& list) {
    std::vector<SeenConnection> listed;
    for (const testhost::ConnectionRecord& c : list.Connections().Items())
        listed.push_back({L"", c.id, c.state, c.name});
    return listed;
}

}  // namespace rvx::test
