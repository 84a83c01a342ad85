#include "progress/progress_reporter.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "progress/progress.h"

namespace rvx {

// Shared by the reporter and its delivery thread; the reporter outlives the
// thread (its destructor joins), so the thread may hold a plain pointer.
struct ProgressDelivery {
    // Recursive like a critical section: a host that reports again from
    // inside OnProgress must not deadlock its own delivery thread.
    std::recursive_mutex lock;
    bool pending = false;         // a thread has started and not yet delivered
    bool inHost = false;          // the delivery thread is inside OnProgress
    bool reportedInHost = false;  // the host reported from inside OnProgress
    IHostCallback* host = nullptr;
    const wchar_t* callerId = nullptr;
    int activity = 0;
    std::wstring text;
    int value1 = 0;
    int value2 = 0;
    std::thread thread;       // the last delivery thread started
    platform::Signal closed;  // set once the reporter closes: no report can come any more
};

namespace {

using DeliveryGuard = std::lock_guard<std::recursive_mutex>;

void CallHost(ProgressDelivery& delivery) {
    try {
        CProgress progress(delivery.activity, delivery.text, delivery.value1, delivery.value2);
        delivery.host->OnProgress(delivery.callerId, &progress);
    } catch (...) {
        // The host's failures are its own; the delivery still ends cleanly.
    }
}

// Calls the host with the latest values; true when the host reported again
// from inside OnProgress, a report this thread still has to deliver.
bool DeliverOnce(ProgressDelivery& delivery) {
    DeliveryGuard guard(delivery.lock);
    delivery.inHost = true;
    CallHost(delivery);
    delivery.inHost = false;
    bool again = delivery.reportedInHost;
    delivery.reportedInHost = false;
    if (!again) delivery.pending = false;
    return again;
}

// Waits until the delivery is due: a second after its start, with a grace
// while reports may still come, so a report made at that very moment (an
// operation pacing its steps by the same second) is always this delivery's
// and never a race with it. Once the reporter closes the grace buys nothing.
void AwaitDeliveryMoment(ProgressDelivery& delivery) {
    const std::int64_t dueMs = platform::NowMs() + kProgressDeliveryDelayMs;
    if (!delivery.closed.WaitFor(kProgressDeliveryDelayMs + kProgressDeliveryGraceMs)) return;
    const std::int64_t leftMs = dueMs - platform::NowMs();
    if (leftMs > 0) platform::SleepMs(static_cast<std::uint32_t>(leftMs));
}

// The lock stays held while the host runs, on purpose: a Report made
// meanwhile on another thread waits until the host returns. One the host
// made itself (the same thread) is delivered a second later, like any other.
void Deliver(ProgressDelivery* delivery) {
    do {
        AwaitDeliveryMoment(*delivery);
    } while (DeliverOnce(*delivery));
}

void StoreLatest(ProgressDelivery& delivery, const wchar_t* callerId, int activity, std::wstring&& text, int value1,
                 int value2) {
    delivery.callerId = callerId;
    delivery.activity = activity;
    delivery.text = std::move(text);
    delivery.value1 = value1;
    delivery.value2 = value2;
}

// Called with the lock held and nothing pending, so an earlier thread has
// already left the lock and only has to finish returning.
void StartDelivery(ProgressDelivery& delivery, IHostCallback* host) {
    delivery.host = host;
    if (delivery.thread.joinable()) {
        delivery.thread.join();
    }
    delivery.thread = std::thread(Deliver, &delivery);
    delivery.pending = true;
}

std::unique_ptr<ProgressDelivery> MakeDelivery() {
    try {
        return std::make_unique<ProgressDelivery>();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

ProgressReporter::ProgressReporter(IHostCallback* host, const wchar_t* callerId)
    : host_(host), callerId_(callerId), delivery_(MakeDelivery()) {}

ProgressReporter::~ProgressReporter() {
    if (!delivery_) {
        return;
    }
    try {
        delivery_->closed.Set();
        if (delivery_->thread.joinable()) {
            delivery_->thread.join();
        }
    } catch (...) {
        // A join that cannot happen leaves nothing better to do than go on.
    }
}

void ProgressReporter::Report(int activity, std::wstring text, int value1, int value2) {
    if (!delivery_ || !host_) {
        return;
    }
    try {
        DeliveryGuard guard(delivery_->lock);
        StoreLatest(*delivery_, callerId_, activity, std::move(text), value1, value2);
        if (!delivery_->pending) {
            StartDelivery(*delivery_, host_);
        } else if (delivery_->inHost) {
            delivery_->reportedInHost = true;  // only the host's own thread gets here while it runs
        }
    } catch (...) {
        // No memory or no thread: this report is lost, the operation goes on.
    }
}

}  // namespace rvx
