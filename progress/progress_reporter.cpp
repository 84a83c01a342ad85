#include "progress/progress_reporter.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "progress/progress.h"

namespace rvx {

// Shared by the reporter and its delivery thread; the reporter outlives the
// thread (its destructor joins), so the thread may hold a plain pointer.
struct ProgressDelivery {
    // Recursive like a critical section: a host that reported again from
    // inside OnProgress would otherwise deadlock its own delivery thread.
    std::recursive_mutex lock;
    bool pending = false;  // a thread has started and not yet delivered
    IHostCallback* host = nullptr;
    const wchar_t* callerId = nullptr;
    int activity = 0;
    std::wstring text;
    int value1 = 0;
    int value2 = 0;
    std::thread thread;  // the last delivery thread started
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

// The lock stays held while the host runs, on purpose: a Report made
// meanwhile waits until the host returns.
void Deliver(ProgressDelivery* delivery) {
    platform::SleepMs(kProgressDeliveryDelayMs);
    DeliveryGuard guard(delivery->lock);
    CallHost(*delivery);
    delivery->pending = false;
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
        }
    } catch (...) {
        // No memory or no thread: this report is lost, the operation goes on.
    }
}

}  // namespace rvx
