#pragma once
// Which lab file the lab follows, and when it changed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace rvx::lab {

// The file is looked at (a stat) at most every kLookIntervalMs of real time,
// whatever the lab's clock factor: companions are called many times a second
// and a look at every call was most of the listener's idle cost.
class LabFileWatch {
public:
    static constexpr std::int64_t kLookIntervalMs = 250;
    using RealClock = std::function<std::int64_t()>;  // real milliseconds, monotonic

    LabFileWatch();
    explicit LabFileWatch(RealClock realNowMs);

    // Follow `path` from now on; an empty path follows none. The next call
    // of Changed() looks at once.
    void Use(const std::wstring& path);
    // The file in use: chosen on first need from RVX_PHONE_LAB, else
    // phone_lab.cfg beside the lab libraries.
    const std::wstring& Path();
    // The file's text when it changed since the last look; nothing when it
    // did not, when it is missing or cannot be read, or when the last look
    // was less than kLookIntervalMs ago.
    std::optional<std::string> Changed();
    // One line on standard error, once for each distinct malformed text.
    void ReportMalformed(const std::string& text, const std::string& problem);
    int ReportCount() const { return reportCount_; }

private:
    void Discover();
    bool TimeToLook();

    bool chosen_ = false;
    std::wstring path_;
    RealClock realNowMs_;
    std::optional<std::int64_t> lastLookMs_;
    std::int64_t stamp_ = kNeverSeen;
    std::optional<std::string> lastText_;
    std::set<std::size_t> reported_;
    int reportCount_ = 0;

    static constexpr std::int64_t kNeverSeen = -2;
};

}  // namespace rvx::lab
