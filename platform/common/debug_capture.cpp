// Debug lines: the OS sink is the backend's; the standard error echo and
// the captures for tests are the same everywhere and live here (the log file
// in debug_log_file.cpp).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/common/debug_sink.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {

struct DebugCapture::State {
    mutable std::mutex lock;
    std::vector<std::wstring> lines;
};

namespace {

struct CaptureRegistry {
    std::mutex lock;
    std::vector<std::shared_ptr<DebugCapture::State>> live;
};

CaptureRegistry& Registry() {
    static NoDestructor<CaptureRegistry> registry;  // outlives every static user
    return *registry;
}

std::atomic<bool> toStderr{false};

void WriteDebugLineToStderr(std::wstring_view line) {
    std::string text = WideToUtf8(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

void SetDebugToStderr(bool enabled) { toStderr = enabled; }

void DebugLine(std::wstring_view line) {
    WriteDebugLineToSystem(line);
    if (toStderr) WriteDebugLineToStderr(line);
    WriteDebugLineToLogFile(line);
    CaptureRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& capture : r.live) {
        std::lock_guard<std::mutex> captureGuard(capture->lock);
        capture->lines.emplace_back(line);
    }
}

// Not make_shared: with GCC its tag is a GNU-unique symbol, which keeps a
// Linux library that links this from ever being unloaded.
DebugCapture::DebugCapture() : state_(new State) {
    CaptureRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.push_back(state_);
}

DebugCapture::~DebugCapture() {
    CaptureRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.erase(std::remove(r.live.begin(), r.live.end(), state_), r.live.end());
}

std::vector<std::wstring> DebugCapture::Lines() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->lines;
}

bool DebugCapture::Contains(std::wstring_view line) const { return Count(line) > 0; }

std::size_t DebugCapture::Count(std::wstring_view line) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return static_cast<std::size_t>(std::count(state_->lines.begin(), state_->lines.end(), line));
}

void DebugCapture::Clear() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->lines.clear();
}

}  // namespace rvx::platform
