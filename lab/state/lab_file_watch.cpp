/*
 * Follows one lab file by polling. A call of Changed settles the path, holds back looks that come
 * too soon, compares the file's change stamp and then its text, so the file is read when the stamp
 * moved and handed on when the text differs. Use forgets stamp, text and look time together, which
 * makes the next look count as the first.
 */
#include "lab/state/lab_file_watch.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace rvx::lab {
namespace {
constexpr const wchar_t* kLabFileVariable = L"RVX_PHONE_LAB";
constexpr const wchar_t* kDefaultLabFileName = L"phone_lab.cfg";
constexpr std::int64_t kMissing = -1;

// Real time, not the lab's clock: a sped-up lab must not look more often.
std::int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LabFileWatch::LabFileWatch() : LabFileWatch(SteadyNowMs) {}

LabFileWatch::LabFileWatch(RealClock realNowMs) : realNowMs_(std::move(realNowMs)) {}

void LabFileWatch::Use(const std::wstring& path) {
    chosen_ = true;
    path_ = path;
    stamp_ = kNeverSeen;
    lastText_.reset();
    lastLookMs_.reset();
}

bool LabFileWatch::TimeToLook() {
    std::int64_t now = realNowMs_();
    // With the last look at 1000, 1249 is too early and 1250 looks; without an earlier look there
    // is no wait.
    if (lastLookMs_ && now - *lastLookMs_ < kLookIntervalMs) return false;
    lastLookMs_ = now;
    return true;
}

void LabFileWatch::Discover() {
    std::wstring configured = platform::EnvironmentVariable(kLabFileVariable);
    Use(configured.empty() ? platform::ModuleFolder() + kDefaultLabFileName : configured);
}

const std::wstring& LabFileWatch::Path() {
    if (!chosen_) Discover();
    return path_;
}

std::optional<std::string> LabFileWatch::Changed() {
    if (Path().empty() || !TimeToLook()) return std::nullopt;
    std::int64_t stamp = platform::FileChangeStamp(path_);
    if (stamp == stamp_) return std::nullopt;
    std::vector<char> bytes;
    // A file that cannot be read just now (an editor holding it) is tried
    // again at the next look.
    if (stamp != kMissing && !platform::ReadWholeFile(path_, bytes)) return std::nullopt;
    // Stored only after the read worked, so a failed read still differs at the next look. A
    // missing file is stored too, so its return is noticed.
    stamp_ = stamp;
    if (stamp == kMissing) return std::nullopt;
    std::string text(bytes.begin(), bytes.end());
    // A file saved again without a change moves the stamp but not the text.
    if (lastText_ == text) return std::nullopt;
    lastText_ = text;
    return text;
}

void LabFileWatch::ReportMalformed(const std::string& text, const std::string& problem) {
    if (!reported_.insert(std::hash<std::string>()(text)).second) return;
    ++reportCount_;
    std::string line = "phone lab: " + platform::WideToUtf8(path_) + ": " + problem + "; the lab stays as it was\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace rvx::lab
