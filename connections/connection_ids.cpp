#include "connections/connection_ids.h"

namespace rvx {
namespace {

constexpr int kFirstConnectionNumber = 65;

template <class Text>
std::array<Text, kConnectionCount> MakeIds(const Text& prefix) {
    std::array<Text, kConnectionCount> ids;
    for (std::size_t i = 0; i < kConnectionCount; ++i) {
        std::string number = std::to_string(kFirstConnectionNumber + static_cast<int>(i));
        ids[i] = prefix + Text(number.begin(), number.end());
    }
    return ids;
}

}  // namespace

const std::array<std::wstring, kConnectionCount>& ConnectionIds() {
    static const auto ids = MakeIds<std::wstring>(L"USB ");
    return ids;
}

const std::array<std::string, kConnectionCount>& NarrowConnectionIds() {
    static const auto ids = MakeIds<std::string>("USB ");
    return ids;
}

}  // namespace rvx
