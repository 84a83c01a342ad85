// A library that keeps a detachable thread running and ends it from its
// unload notification, as the module does with its listener; it can also
// keep itself loaded.
#include <memory>

#include "platform/module_entry.h"
#include "platform/platform.h"

#if defined(_WIN32)
#define RVX_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define RVX_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using Report = void (*)(bool ended);

struct Probe {
    rvx::platform::Signal stop;
    rvx::platform::DetachableThread thread;
    Report report = nullptr;

    // At process exit on POSIX static objects go before the unload
    // notification: the thread must be told to stop before it is joined.
    ~Probe() { stop.Set(); }
};

std::unique_ptr<Probe> probe;

}  // namespace

namespace rvx {

void OnModuleLoad() {}

void OnModuleUnload(bool processExit) {
    if (!probe) return;
    if (processExit) {
        probe->thread.EndAtProcessExit(3000);
        return;
    }
    std::unique_ptr<Probe> ending = std::move(probe);
    ending->stop.Set();
    bool ended = ending->thread.WaitForEnd(3000);
    if (!ended) ending->thread.Abandon();  // as the module does; the test has failed
    if (ending->report) ending->report(ended);
}

}  // namespace rvx

RVX_PROBE_EXPORT bool StartProbe(Report report) {
    probe = std::make_unique<Probe>();
    probe->report = report;
    Probe* running = probe.get();
    return probe->thread.Start([running] {
        while (!running->stop.WaitFor(5)) {
        }
    });
}

// Counts the calls in the library's own memory, which a new load would
// start afresh.
RVX_PROBE_EXPORT int MarkProbe() {
    static int marks = 0;
    return ++marks;
}

RVX_PROBE_EXPORT bool KeepProbeLoaded() { return rvx::platform::KeepThisBinaryLoaded(); }
