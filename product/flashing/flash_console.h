#pragma once
// FlashConsole: drives one flashing run of a phone update on the flashing
// library's threads. On a phone in flashing mode it finds the port with its
// phone's device name, opens it, hands over the package's first twelve files
// and starts flashing; it turns the status codes into progress reports and
// signals the waiting update when flashing ends.
//
// The port is opened by one attempt at a time: a notice, or the console's
// own retry after a failed attempt (on the waiting update's thread), first
// claims the device atomically, so the library's threads and the retry never
// open it twice.
//
// Lifetime: the library may call the console until it is unsubscribed, its
// device is closed and its flasher released. Finish() ends all three and
// waits until no callback or retry of it runs; the destructor does the same,
// so the console never goes while the library can still reach it. A console
// whose USB notices the library never cancels is left to it for good
// (LeaveToFlashingLibrary).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "locks/flash_port_claims.h"
#include "platform/platform.h"
#include "product/flashing/flash_calls.h"

namespace rvx {

class ProgressReporter;

// The host's progress value for a status: the band of `stage` at `percent`
// (0-10, 10-65, 65-95, then 95), truncated toward zero.
int FlashOverallProgress(int stage, int percent);

class FlashConsole final : public EventListener {
public:
    // The files the run hands over, in list order.
    static constexpr std::size_t kFlashedFileCount = 12;

    explicit FlashConsole(FlashCalls& calls);
    ~FlashConsole();
    FlashConsole(const FlashConsole&) = delete;
    FlashConsole& operator=(const FlashConsole&) = delete;

    // False when the library made no flasher: nothing can be flashed.
    bool HasFlasher() const { return flasher_ != nullptr; }
    // What the run needs, set before it listens. Neither pointer is owned;
    // both must outlive the run (until Finish).
    void Prepare(ProgressReporter* progress, const std::vector<std::wstring>* files, bool refurbish,
                 std::wstring deviceName);
    // The update's place among the running ones, lent until Finish: the
    // console opens only a port it claimed there. Without one (null or not
    // held) it opens a port only when no other port carries its name.
    void UsePortClaims(FlashPortClaims::Turn* turn) { turn_ = turn; }
    // Subscribes to the library's notices of phones in flashing mode, and
    // meets a phone of its name that is listed already.
    void ListenForUsb();
    // True when the run signalled its end within `moduleMs`. Meanwhile an
    // attempt to open the port that failed is tried again every
    // kRetryAfterFailureMs, notice or not.
    bool WaitForEnd(std::uint32_t moduleMs);
    bool Succeeded() const { return succeeded_.load(); }
    // Whether the run opened its phone's flash port.
    bool DeviceOpened() const { return device_.load() == DeviceState::Opened; }
    // Ends the run: no more USB notices, an open device closed, no callback of
    // this console running or doing anything afterwards. Idempotent.
    void Finish();
    // After Finish: the library answered none of the cancels of the USB
    // notices, so it may still call this console at any time.
    bool KeptByLibrary() const { return keptByLibrary_.load(); }

    void OnStatus(int code) override;
    void OnEvent(int kind, const wchar_t* text) override;

private:
    // Admits callbacks until Finish closes it, and tells when none runs.
    class CallbackGate {
    public:
        bool Enter();
        void Leave();
        void Close();
        void WaitUntilIdle();

    private:
        std::mutex lock_;
        std::condition_variable idle_;
        int running_ = 0;
        bool closed_ = false;
    };
    class CallbackScope;

    enum class DeviceState { Closed, Opening, Opened };

    // One attempt to open the phone's port, unless another one runs or the
    // port is open; a failed one leaves a retry due.
    void TryToOpenDevice();
    void RetryIfDue();
    // The phone's port found, claimed and opened; false when not.
    bool OpenOwnPort();
    bool PortOfOurNameListed();
    // The open text of the one port that carries our device name and that
    // no other update holds; false when none, or when it cannot be told.
    bool FindPort(std::wstring& openText);
    FlashPortClaims::Pick PickPort(const std::vector<std::wstring>& ours, std::wstring& openText);
    void StartFlashing();
    // The file set of the run into `files`; false when the package cannot
    // fill it (too few files, a path that does not fit).
    bool FillFileSet(VarnFlashFiles& files) const;
    // The run is over: the device closed, the waiting update signalled.
    void EndRun(bool succeeded);
    void CloseDevice();
    bool CancelUsbNotices();
    void ReleaseFlasher();
    friend void LeaveToFlashingLibrary(std::unique_ptr<FlashConsole> console);

    FlashCalls& calls_;
    VarnUsbFlash* flasher_;
    CallbackGate gate_;
    platform::Signal completion_;

    // Set by Prepare before the console listens.
    ProgressReporter* progress_ = nullptr;
    const std::vector<std::wstring>* files_ = nullptr;
    bool refurbish_ = false;
    std::wstring deviceName_;  // whole, whatever its length
    FlashPortClaims::Turn* turn_ = nullptr;

    // The status state; one status is handled at a time.
    std::mutex statusLock_;
    int stage_ = 0;
    int percent_ = 0;
    std::wstring statusText_;

    std::atomic<bool> succeeded_{false};
    std::atomic<DeviceState> device_{DeviceState::Closed};
    std::atomic<bool> retryDue_{false};
    std::atomic<bool> deviceOpen_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> keptByLibrary_{false};
};

// A console the library kept subscribed (KeptByLibrary): its flasher is
// released, it is never freed, and the module keeps its code loaded, as
// for the debug console (docs/products.md).
void LeaveToFlashingLibrary(std::unique_ptr<FlashConsole> console);

}  // namespace rvx
