#pragma once
// The test host's callback for the progress tests, told through its hooks to
// be slow or to throw, noting when each delivery leaves the host.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/test_host/test_host.h"
#include "platform/platform.h"

namespace rvx::test {

// A report as delivered, with the module time the host's handler returned.
struct DeliveredReport : testhost::ProgressReport {
    std::int64_t leftMs = 0;
};

class ProgressHost : public testhost::TestHostCallback {
public:
    ProgressHost() {
        SetProgressHook([this](const testhost::ProgressReport&) { Handle(); });
        SetRequestHook([this](const testhost::UserActionRequest&) {
            if (requestThrows) throw std::runtime_error("host fault in RequestUserAction");
        });
    }

    // Each delivery with the time it left the handler.
    std::vector<DeliveredReport> Delivered() const {
        std::vector<testhost::ProgressReport> reports = Reports().Items();
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<DeliveredReport> delivered;
        for (std::size_t i = 0; i < reports.size() && i < leftMs_.size(); ++i)
            delivered.push_back({reports[i], leftMs_[i]});
        return delivered;
    }

    // Progress behaviour, read at the start of each handler.
    std::atomic<std::uint32_t> progressBlockMs{0};
    std::atomic<bool> progressThrows{false};
    platform::Signal entered;    // set when a handler starts
    platform::Signal delivered;  // set when a handler has noted its end
    std::atomic<bool> requestThrows{false};
    // Called inside each handler, with the number of deliveries before it;
    // set before the first report.
    std::function<void(std::size_t)> insideProgress;

private:
    void Handle() {
        std::uint32_t block = progressBlockMs.load();
        bool fail = progressThrows.load();
        entered.Set();
        if (block > 0) platform::SleepMs(block);
        if (insideProgress) insideProgress(DeliveriesSoFar());
        {
            std::lock_guard<std::mutex> guard(lock_);
            leftMs_.push_back(platform::NowMs());
        }
        delivered.Set();
        if (fail) throw std::runtime_error("host fault in OnProgress");
    }

    std::size_t DeliveriesSoFar() const {
        std::lock_guard<std::mutex> guard(lock_);
        return leftMs_.size();
    }

    mutable std::mutex lock_;
    std::vector<std::int64_t> leftMs_;
};

// The older name of this host.
using FakeHost = ProgressHost;

}  // namespace rvx::test
