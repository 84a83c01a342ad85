#pragma once
// The instances the companions create (data adapters, flashers), by handle,
// and the opening every call on one of them shares.
#include <map>
#include <optional>

#include "lab/state/calls.h"
#include "phone_lab/service.h"

namespace rvx::lab {

// Live instances of one kind; handles count from 1 and are never reused.
template <class Instance>
class Instances {
public:
    int Add() {
        items_[next_] = Instance();
        return next_++;
    }
    Instance* Find(int handle) {
        auto found = items_.find(handle);
        return found == items_.end() ? nullptr : &found->second;
    }
    void Remove(int handle) { items_.erase(handle); }
    int Count() const { return static_cast<int>(items_.size()); }
    typename std::map<int, Instance>::const_iterator begin() const { return items_.begin(); }
    typename std::map<int, Instance>::const_iterator end() const { return items_.end(); }

private:
    std::map<int, Instance> items_;
    int next_ = 1;
};

// What a call on an instance does with the fault it meets.
enum class OnFault {
    Answer,          // the fault is the answer, noted on the instance (an adapter's last-error text)
    AnswerUnnoted,   // the fault is the answer and the instance's note stays (GetLastErrorText)
    WorkThenAnswer,  // the work is done all the same (a release still releases), the fault is the answer
};

struct InstanceCall {
    // Not explicit: a call name alone, {PHONE_LAB_CLOSE_PORT}, is the common case.
    InstanceCall(Call name, OnFault faulted = OnFault::Answer, std::optional<int> concerns = std::nullopt)
        : call(name), onFault(faulted), phone(concerns) {}

    Call call;
    OnFault onFault;
    std::optional<int> phone;  // the phone the call concerns; unset: the instance's own
};

// Finds the instance behind `handle` and counts the call (on any phone when
// there is none); an unknown handle answers PHONE_LAB_UNKNOWN_HANDLE, a fault
// answers as `call.onFault` says, else `work(instance)` answers.
template <class Instance, class Work>
int WithInstance(CallDesk& desk, Instances<Instance>& instances, int handle, const InstanceCall& call, Work work) {
    Instance* instance = instances.Find(handle);
    if (!instance) {
        desk.Enter(call.call, call.phone.value_or(kAnyPhone));
        return PHONE_LAB_UNKNOWN_HANDLE;
    }
    std::optional<int> fault = desk.Enter(call.call, call.phone.value_or(instance->phone));
    if (!fault) return work(*instance);
    if (call.onFault == OnFault::WorkThenAnswer) work(*instance);
    if (call.onFault == OnFault::Answer) instance->NoteFault(call.call);
    return *fault;
}

}  // namespace rvx::lab
