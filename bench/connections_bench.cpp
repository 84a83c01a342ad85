// GetConnections against its floor: the sixteen host calls it makes (eight
// AddConnection, eight alerts) made directly with the same texts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_host.h"
#include "bench/ratio_reporter.h"
#include "connections/connection_ids.h"
#include "connections/connection_registry.h"
#include "platform/platform.h"

namespace {

using rvx::bench::CopyingAlertSink;
using rvx::bench::CopyingConnectionList;
using rvx::bench::FixedConnection;

// Index 0 gives COM11 and index 7 gives COM18, so each phone gets a port text of its own.
std::wstring PortName(int index) { return L"Orvel USB Serial Port (COM" + std::to_wstring(11 + index) + L")"; }

// Phone i takes the id at position i, so `phones` must not exceed the number of ids
// ConnectionIds() holds.
void AcceptPhones(rvx::ConnectionRegistry& registry, int phones) {
    for (int i = 0; i < phones; ++i) {
        std::string id = rvx::platform::WideToAnsi(std::wstring(rvx::ConnectionIds()[i]));
        rvx::ConnectedPhone phone{id, rvx::platform::WideToAnsi(PortName(i)), "OrvelDevice", 1};
        registry.AcceptPhone(phone, nullptr, L"OrvelDevice");
    }
}

void GetConnections(benchmark::State& state) {
    rvx::platform::DebugCapture quiet;  // the accept lines stay out of the output
    rvx::ConnectionRegistry registry;
    AcceptPhones(registry, static_cast<int>(state.range(0)));
    CopyingConnectionList list;
    CopyingAlertSink sink;
    // The phones are accepted before this loop, so only the GetConnections calls are timed.
    for (auto _ : state) benchmark::DoNotOptimize(registry.GetConnections(&list, nullptr, &sink));
}

void HostCallsOfGetConnections(benchmark::State& state) {
    const int phones = static_cast<int>(state.range(0));
    // The entries keep bare pointers into these strings, so both arrays must outlive them and stay
    // unchanged once c_str() is taken.
    std::wstring ids[rvx::bench::kSlots];
    std::wstring names[rvx::bench::kSlots];
    std::unique_ptr<FixedConnection> entries[rvx::bench::kSlots];
    for (std::size_t i = 0; i < rvx::bench::kSlots; ++i) {
        ids[i] = rvx::ConnectionIds()[i];
        // Slots from `phones` on keep an empty name and get state 0; with Arg(0) that is all
        // eight, with Arg(8) none.
        if (static_cast<int>(i) < phones) names[i] = PortName(static_cast<int>(i));
        entries[i] = std::make_unique<FixedConnection>(ids[i].c_str(), static_cast<int>(i) < phones, names[i].c_str());
    }
    CopyingConnectionList list;
    CopyingAlertSink sink;
    // Calling through interface pointers that went through DoNotOptimize keeps the compiler from
    // resolving the virtual calls to the known final classes and inlining them, which would make
    // the floor too cheap.
    IDeviceConnectionList* hostList = &list;
    IConnectionAlert* hostSink = &sink;
    benchmark::DoNotOptimize(hostList);
    benchmark::DoNotOptimize(hostSink);
    for (auto _ : state) {
        for (std::size_t i = 0; i < rvx::bench::kSlots; ++i) {
            hostList->AddConnection(ids[i].c_str(), static_cast<int>(i) < phones, names[i].c_str());
            hostSink->OnConnectionChanged(L"Not yet", entries[i].get());
        }
    }
}

// The argument arrives as state.range(0) and is appended to the benchmark's name, as in
// GetConnections/8; main looks the pairs up by these names, so change both together.
BENCHMARK(GetConnections)->Arg(0)->Arg(8);
BENCHMARK(HostCallsOfGetConnections)->Arg(0)->Arg(8);

}  // namespace

int main(int argc, char** argv) {
    return rvx::bench::RunWithRatios(
        argc, argv,
        {{"GetConnections, no phone / its host calls", "GetConnections/0", "HostCallsOfGetConnections/0", 2.0},
         {"GetConnections, 8 phones / its host calls", "GetConnections/8", "HostCallsOfGetConnections/8", 2.0}});
}
