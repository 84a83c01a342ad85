/*
 * Exposes numbered flags to the module through one method pair per flag, all forwarding to a
 * shared logging Get and Set. Tests choose the starting value and read the results through Flag
 * and Flags, which leave the log untouched.
 */
#pragma once
// The host's six capability flags.
#include <array>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostFunctionSupport final : public IFunctionSupport, public Logged {
public:
    static constexpr int kFlagCount = 6;

    // Every flag starts at `initial`, so a test can tell a flag left alone.
    explicit HostFunctionSupport(int initial = 0) { flags_.fill(initial); }

    void SetSupportFlag1(int value) override { Set(1, value); }
    void SetSupportFlag2(int value) override { Set(2, value); }
    void SetSupportFlag3(int value) override { Set(3, value); }
    void SetSupportFlag4(int value) override { Set(4, value); }
    void SetSupportFlag5(int value) override { Set(5, value); }
    void SetSupportFlag6(int value) override { Set(6, value); }
    int GetSupportFlag1() override { return Get(1); }
    int GetSupportFlag2() override { return Get(2); }
    int GetSupportFlag3() override { return Get(3); }
    int GetSupportFlag4() override { return Get(4); }
    int GetSupportFlag5() override { return Get(5); }
    int GetSupportFlag6() override { return Get(6); }

    // Flag 1 to 6, without logging.
    int Flag(int number) const { return flags_[number - 1]; }
    // Zero-based, unlike Flag: flag 1 is Flags()[0].
    const std::array<int, kFlagCount>& Flags() const { return flags_; }

private:
    // The number must be 1 to 6, as nothing checks it; the overrides pass only constants in that
    // range.
    void Set(int number, int value);
    int Get(int number);

    std::array<int, kFlagCount> flags_{};
};

}  // namespace rvx::hostobj
