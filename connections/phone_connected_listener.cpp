#include "connections/phone_connected_listener.h"

#include "connections/phone_watch.h"

namespace rvx {
// The state of one started thread, shared with the thread itself so that an
// abandoned thread never reaches freed memory of the listener.
struct CPhoneConnectedListener::Run {
    Run(ConnectionRegistry& registry, CompanionCalls& companions, const AlertSource& alerts)
        : registry(registry), sink(alerts, hostCalls), watch(registry, companions, sink.Source(), stop) {}

    // The thread body. Closing the links is its last act: this thread does
    // not hold the loader lock that the unloading thread holds, and the
    // companions are still loaded while the module is being unloaded.
    void Body() {
        watch.Run();
        if (closeLinks.load()) registry.CloseAllLinks();
    }

    ConnectionRegistry& registry;
    platform::Signal stop;
    std::atomic<bool> closeLinks{false};  // set by a stop other than at process exit
    HostCallWatch hostCalls;
    WatchedAlertSink sink;
    PhoneWatch watch;
};

CPhoneConnectedListener::CPhoneConnectedListener(ConnectionRegistry& registry, CompanionCalls& companions,
                                                 AlertSource alerts)
    : registry_(registry), companions_(companions), alerts_(std::move(alerts)) {}

CPhoneConnectedListener::~CPhoneConnectedListener() { Stop(); }

bool CPhoneConnectedListener::Start() {
    if (running_.load() || thread_.Running()) return false;
    try {
        auto run = std::make_shared<Run>(registry_, companions_, alerts_);
        running_ = 1;
        if (!thread_.Start([run] { run->Body(); })) {
            running_ = 0;
            return false;
        }
        run_ = std::move(run);
        return true;
    } catch (...) {
        running_ = 0;
        return false;
    }
}

bool CPhoneConnectedListener::Stop(std::uint32_t boundRealMs) {
    running_ = 0;
    if (!run_) return true;
    run_->closeLinks = true;
    run_->stop.Set();
    bool ended = WaitForEnd(boundRealMs);
    if (!ended) thread_.Abandon();
    run_.reset();
    return ended;
}

// Each host call in progress is waited out, and the bound counts afresh
// after it: only a thread found outside the host when the bound runs out is
// given up. So a slow host handler never leaves a thread that would return
// into the module's code after it is unmapped.
bool CPhoneConnectedListener::WaitForEnd(std::uint32_t boundRealMs) {
    for (;;) {
        run_->hostCalls.WaitUntilOutside();
        if (thread_.WaitForEnd(boundRealMs)) return true;
        if (!run_->hostCalls.Inside()) return false;
    }
}

bool CPhoneConnectedListener::StopForProcessExit(std::uint32_t boundRealMs) {
    running_ = 0;
    if (run_) run_->stop.Set();
    bool ended = thread_.EndAtProcessExit(boundRealMs);
    run_.reset();
    return ended;
}

}  // namespace rvx
