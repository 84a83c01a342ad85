#include "connections/connection_ids.h"

#include "platform/common/no_destructor.h"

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

// Never destroyed: at process exit the listener may still read them after
// the binary's static destructors have run.
const std::array<std::wstring, kConnectionCount>& ConnectionIds() {
    static platform::NoDestructor<std::array<std::wstring, kConnectionCount>> ids(MakeIds<std::wstring>(L"USB "));
    return *ids;
}

const std::array<std::string, kConnectionCount>& NarrowConnectionIds() {
    static platform::NoDestructor<std::array<std::string, kConnectionCount>> ids(MakeIds<std::string>("USB "));
    return *ids;
}

}  // namespace rvx
