#pragma once
// The flashing library's notices: USB arrivals for the ListenForUsb
// listeners and messages for the ListenMessages listeners, delivered in the
// order posted on one thread of the lab's own, never with a lock held.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "companions/usb_flash.h"

namespace rvx::lab {

class Notices {
public:
    enum class List { Messages, Usb };

    void Subscribe(List list, EventListener* listener);
    // Once it returns the listener gets nothing more from `list`, and no
    // delivery to it runs on another thread.
    void Unsubscribe(List list, EventListener* listener);
    // A USB arrival reaches the USB listeners, then the message listeners;
    // every other kind reaches the message listeners.
    void Post(int kind, const std::wstring& text);
    void DropPending();
    int Count(List list);
    bool OnDeliveryThread();

private:
    struct Delivery {
        EventListener* listener = nullptr;
        List list = List::Messages;
    };

    void Deliver();
    std::vector<EventListener*>& Listeners(List list) { return list == List::Usb ? usb_ : messages_; }
    bool Subscribed(List list, EventListener* listener);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<int, std::wstring>> pending_;
    std::vector<EventListener*> usb_;
    std::vector<EventListener*> messages_;
    Delivery current_;
    bool started_ = false;
    std::thread::id thread_;
};

}  // namespace rvx::lab
