#pragma once
// The calls the lab counts and can fault, by name.
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "phone_lab/service.h"

namespace rvx::lab {

using Call = PhoneLabCall;

// The companions' own spelling of the call; empty for an unknown call.
std::string_view CallName(Call call);
std::optional<Call> CallByName(std::string_view name);

// The seven text reads and GetLastErrorText.
bool HandsOutText(Call call);
// The calls of an open data link to its phone: the text reads, the tests,
// the restart and GetLastErrorText.
bool GoesOverTheLink(Call call);

constexpr int kAnyPhone = 0;
constexpr int kAlways = -1;

struct Fault {
    Call call;
    int phone = kAnyPhone;
    int result = 0;
    int remaining = 1;  // kAlways: never used up
};

// Faults in the order they were injected; the first that matches a call is
// the one it gets.
class FaultTable {
public:
    void Add(const Fault& fault) { faults_.push_back(fault); }
    void Clear() { faults_.clear(); }
    // The result of the fault that `call` on `phone` meets, using it up.
    std::optional<int> Take(Call call, int phone);

private:
    std::vector<Fault> faults_;
};

class CallCounters {
public:
    void Count(Call call, int phone) { ++counts_[{call, phone}]; }
    int Get(Call call, int phone) const;
    void Clear() { counts_.clear(); }

private:
    std::map<std::pair<Call, int>, int> counts_;
};

// Every call that reaches the lab passes here: it is counted, then the first
// fault that matches it (the control API's, then the lab file's) answers it.
class CallDesk {
public:
    // The result of the fault the call meets; none: the call goes on.
    std::optional<int> Enter(Call call, int phone);

    void AddFault(const Fault& fault) { apiFaults_.Add(fault); }
    void ClearFaults() { apiFaults_.Clear(); }
    void ReplaceFileFaults(const std::vector<Fault>& faults);
    int Count(Call call, int phone) const { return counters_.Get(call, phone); }
    void ClearCounts() { counters_.Clear(); }
    // No faults, no counts.
    void Clear();

private:
    FaultTable apiFaults_;   // injected through the control API
    FaultTable fileFaults_;  // from the lab file, replaced when it changes
    CallCounters counters_;
};

}  // namespace rvx::lab
