// A library that keeps a detachable thread running and ends it from its
// unload notification, as the module does with its listener.
#include <cstdio>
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
    ~Probe() { fprintf(stderr, "~Probe\n"); stop.Set(); }
};

Probe probe;

}  // namespace

namespace rvx {

void OnModuleLoad() {}

void OnModuleUnload(bool processExit) {
    fprintf(stderr, "OnModuleUnload\n");
    if (processExit) {
        probe.thread.Abandon();
        return;
    }
    probe.stop.Set();
    bool ended = probe.thread.WaitForEnd(10000);
    if (probe.report) probe.report(ended);
}

}  // namespace rvx

RVX_PROBE_EXPORT bool StartProbe(Report report) {
    probe.report = report;
    return probe.thread.Start([] {
        while (!probe.stop.WaitFor(5)) {
        }
    });
}
