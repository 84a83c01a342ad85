/*
 * Queues notices and hands them to listeners on one thread, started by the first Post. Post merely
 * queues, so it does not wait for a listener; Deliver takes one notice at a time and calls its
 * listeners with the mutex let go. While a call runs, current_ names its listener and list, and
 * Unsubscribe waits on that, so a cancelled listener is no longer in use for that list once it
 * returns, except when it cancels from the delivery thread.
 */
#include "lab/state/notices.h"

#include <algorithm>

namespace rvx::lab {

// Needs mutex_ held by the caller; taking it here again would deadlock.
bool Notices::Subscribed(List list, EventListener* listener) {
    const std::vector<EventListener*>& listeners = Listeners(list);
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void Notices::Subscribe(List list, EventListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Subscribed(list, listener)) Listeners(list).push_back(listener);
}

void Notices::Unsubscribe(List list, EventListener* listener) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<EventListener*>& listeners = Listeners(list);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    // A listener cancelling from inside its own notice cannot wait for it.
    changed_.wait(lock, [&] {
        return current_.listener != listener || current_.list != list || std::this_thread::get_id() == thread_;
    });
}

void Notices::Post(int kind, const std::wstring& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        std::thread delivery(&Notices::Deliver, this);
        // Deliver starts by taking the mutex held here, so thread_ is set before any listener
        // runs.
        thread_ = delivery.get_id();
        delivery.detach();  // lives as long as the lab, which is never destroyed
        started_ = true;
    }
    pending_.emplace_back(kind, text);
    changed_.notify_all();
}

void Notices::DropPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A notice already taken off the queue still goes out.
    pending_.clear();
}

int Notices::Count(List list) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(Listeners(list).size());
}

bool Notices::OnDeliveryThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_ && std::this_thread::get_id() == thread_;
}

void Notices::Deliver() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !pending_.empty(); });
        auto [kind, text] = std::move(pending_.front());
        pending_.pop_front();
        // A copy, as listeners may subscribe or cancel while the mutex is open. A listener on both
        // lists gets a USB notice twice.
        std::vector<Delivery> targets;
        if (kind == EUsbConnected) {
            for (EventListener* listener : usb_) targets.push_back({listener, List::Usb});
        }
        for (EventListener* listener : messages_) targets.push_back({listener, List::Messages});
        for (const Delivery& target : targets) {
            if (!Subscribed(target.list, target.listener)) continue;  // cancelled by an earlier notice
            current_ = target;
            lock.unlock();
            try {
                target.listener->OnEvent(kind, text.c_str());
            } catch (...) {
                // A listener's failure stays with it.
            }
            lock.lock();
            current_ = Delivery();
            changed_.notify_all();
        }
    }
}

}  // namespace rvx::lab
