// The version a native binary notes in itself: the text after the marker.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

constexpr char kMarker[] = "rvx-file-version:";

}  // namespace

// The first marker with a text after it: a bare marker may stand in the
// file's debug information.
std::wstring FileVersion(const std::wstring& path) {
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) return {};
    const char* markerEnd = kMarker + std::strlen(kMarker);
    for (auto found = std::search(bytes.begin(), bytes.end(), kMarker, markerEnd); found != bytes.end();
         found = std::search(found + 1, bytes.end(), kMarker, markerEnd)) {
        auto text = found + static_cast<std::ptrdiff_t>(std::strlen(kMarker));
        auto end = std::find(text, bytes.end(), '\0');
        if (end != text) return Utf8ToWide(std::string(text, end));
    }
    return {};
}

}  // namespace rvx::platform
