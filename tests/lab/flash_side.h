#pragma once
// Calls the flashing library the way the module's flash console does: on a
// USB notice it lists the flash ports, opens the one with its phone's device
// name, stops listening and starts flashing; at status 1 or 2 it closes the
// device. Everything the library calls back is recorded with its thread.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "companions/usb_flash.h"
#include "platform/platform.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/wait_until.h"

namespace lab_test {

constexpr int kStatusFinished = 1;
constexpr int kStatusFailed = 2;
// Real time a test waits at most for what the lab should do far sooner.
constexpr std::chrono::seconds kPatience{30};

// Polls `done` until it holds or kPatience has passed (the test program's
// clock runs at real speed; the lab's own is the sped-up one).
inline bool WaitUntil(const std::function<bool()>& done) {
    constexpr std::uint32_t kPollMs = 2;
    return rvx::platform::test::WaitUntil(done, std::chrono::milliseconds(kPatience).count(), kPollMs);
}

struct FlashPort {
    std::wstring openText;
    std::wstring deviceName;
    bool operator==(const FlashPort& other) const {
        return openText == other.openText && deviceName == other.deviceName;
    }
};

class PortList : public PortInfoSink {
public:
    void Clear() override { ports.clear(); }
    void Add(const wchar_t* openText, const wchar_t* deviceName) override { ports.push_back({openText, deviceName}); }
    std::vector<FlashPort> ports;
};

// What a listener was called with, and on which threads.
class Record {
public:
    void Status(int code) {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.push_back(code);
        threads_.insert(std::this_thread::get_id());
        statusThreads_.insert(std::this_thread::get_id());
    }
    void Event(int kind, const wchar_t* text) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.emplace_back(kind, text ? text : L"");
        threads_.insert(std::this_thread::get_id());
    }
    std::vector<int> Statuses() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return statuses_;
    }
    std::vector<std::pair<int, std::wstring>> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::set<int> EventKinds() const {
        std::set<int> kinds;
        for (const auto& event : Events()) kinds.insert(event.first);
        return kinds;
    }
    std::set<std::thread::id> Threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    std::set<std::thread::id> StatusThreads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return statusThreads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> statuses_;
    std::vector<std::pair<int, std::wstring>> events_;
    std::set<std::thread::id> threads_;
    std::set<std::thread::id> statusThreads_;
};

// A plain listener, as the module's debug console subscribes to messages.
class MessageListener : public EventListener {
public:
    void OnStatus(int code) override { record.Status(code); }
    void OnEvent(int kind, const wchar_t* text) override { record.Event(kind, text); }
    Record record;
};

// Twelve small flash files in a folder of their own; the first names the
// version the package carries.
class FlashPackage {
public:
    // `name` tells the packages of one test apart.
    FlashPackage(const std::wstring& name, const std::string& version) : folder_(name) {
        for (int i = 0; i < kFileCount; ++i) {
            std::wstring file = L"file" + std::to_wstring(i) + L".bin";
            folder_.Write(file, i == 0 ? "version = " + version + "\nflash file\n" : "flash file\n");
            paths_.push_back(folder_ / file);
        }
    }
    FlashPackage(const FlashPackage&) = delete;
    FlashPackage& operator=(const FlashPackage&) = delete;

    const std::vector<std::wstring>& Paths() const { return paths_; }

    // The file set as the console fills it: path i into slot E(i).
    VarnFlashFiles FileSet() const {
        VarnFlashFiles files{};
        for (int i = 0; i < kFileCount; ++i) {
            FileSlot& slot = files.entries[kSlotOfFile[i]];
            std::wcsncpy(slot.path, paths_[i].c_str(), kFlashPathSize - 1);
            slot.inUse = 1;
        }
        files.entries[3].value2 = kSlot3Value;
        files.notRefurbish = 1;
        files.alwaysOne = 1;
        return files;
    }

    static constexpr int kFileCount = 12;
    static constexpr std::array<int, kFileCount> kSlotOfFile = {0, 3, 1, 4, 8, 9, 5, 6, 7, 2, 11, 12};
    static constexpr int kSlot3Value = 0xBE00008;

private:
    rvx::platform::test::ScratchFolder folder_;
    std::vector<std::wstring> paths_;
};

// One flash console with its own VarnUsbFlash.
class Console final : public EventListener {
public:
    Console(std::wstring deviceName, const VarnFlashFiles& files)
        : deviceName_(std::move(deviceName)), files_(files), flasher_(CreateVarnUsbFlash()) {}
    ~Console() {
        VarnCancelListenForUsb(this);
        ReleaseVarnUsbFlash(flasher_);
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool Created() const { return flasher_ != nullptr; }
    void Listen() { VarnListenForUsb(this); }

    void OnEvent(int kind, const wchar_t* text) override {
        record.Event(kind, text);
        if (kind != EUsbConnected) return;
        HandleArrival();
        std::lock_guard<std::mutex> lock(mutex_);
        ++noticesHandled_;
    }
    void OnStatus(int code) override {
        record.Status(code);
        if (code != kStatusFinished && code != kStatusFailed) return;
        flasher_->CloseDevice();
        End(code == kStatusFinished);
    }

    bool WaitUntilEnded() {
        return WaitUntil([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return ended_;
        });
    }
    bool WaitUntilNoticesHandled(int count) {
        return WaitUntil([this, count] {
            std::lock_guard<std::mutex> lock(mutex_);
            return noticesHandled_ >= count;
        });
    }
    bool Succeeded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return succeeded_;
    }
    int FlashResult() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return flashResult_;
    }
    VarnUsbFlash* Flasher() { return flasher_; }

    Record record;

private:
    void HandleArrival() {
        PortList list;
        if (flasher_->GetPortInfo(&list) != 0) return;
        for (const FlashPort& port : list.ports) {
            if (port.deviceName != deviceName_) continue;
            if (flasher_->OpenDevice(port.openText.c_str()) != 0) return;
            VarnCancelListenForUsb(this);
            int result = flasher_->FlashDevice(&files_, this);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                flashResult_ = result;
            }
            if (result != 0) {
                flasher_->CloseDevice();
                End(false);
            }
            return;
        }
    }
    void End(bool succeeded) {
        std::lock_guard<std::mutex> lock(mutex_);
        succeeded_ = succeeded_ || succeeded;
        ended_ = true;
    }

    std::wstring deviceName_;
    VarnFlashFiles files_;
    VarnUsbFlash* flasher_;
    mutable std::mutex mutex_;
    bool ended_ = false;
    bool succeeded_ = false;
    int flashResult_ = -1;
    int noticesHandled_ = 0;
};

}  // namespace lab_test
