#pragma once
// Which lab file the lab follows, and when it changed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace rvx::lab {

class LabFileWatch {
public:
    // Follow `path` from now on; an empty path follows none.
    void Use(const std::wstring& path);
    // The file in use: chosen on first need from RVX_PHONE_LAB, else
    // phone_lab.cfg beside the lab libraries.
    const std::wstring& Path();
    // The file's text when it changed since the last look; nothing when it
    // did not, or when it is missing or cannot be read.
    std::optional<std::string> Changed();
    // One line on standard error, once for each distinct malformed text.
    void ReportMalformed(const std::string& text, const std::string& problem);
    int ReportCount() const { return reportCount_; }

private:
    void Discover();

    bool chosen_ = false;
    std::wstring path_;
    std::int64_t stamp_ = kNeverSeen;
    std::optional<std::string> lastText_;
    std::set<std::size_t> reported_;
    int reportCount_ = 0;

    static constexpr std::int64_t kNeverSeen = -2;
};

}  // namespace rvx::lab
