#include "connections/phone_connected_listener.h"

#include "connections/phone_watch.h"

namespace rvx {
// The state of one started thread, shared with the thread itself so that an
// abandoned thread never reaches freed memory of the listener.
struct CPhoneConnectedListener::Run {
    Run(ConnectionRegistry& registry, CompanionCalls& companions, const AlertSource& alerts)
        : watch(registry, companions, alerts, stop) {}
    platform::Signal stop;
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
        if (!thread_.Start([run] { run->watch.Run(); })) {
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
    run_->stop.Set();
    bool ended = thread_.WaitForEnd(boundRealMs);
    if (!ended) thread_.Abandon();
    run_.reset();
    return ended;
}

void CPhoneConnectedListener::StopForProcessExit() {
    running_ = 0;
    if (run_) run_->stop.Set();
    thread_.Abandon();
    run_.reset();
}

}  // namespace rvx
