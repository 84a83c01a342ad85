/*
 * Holds the slot ids as two constant tables, wide and narrow, and returns them by reference.
 */
#include "connections/connection_ids.h"

namespace rvx {
namespace {

// Both tables list the slots in the same ascending order, which is also the order of a map keyed
// by these texts.
constexpr std::array<std::wstring_view, kConnectionCount> kWideIds = {L"USB 65", L"USB 66", L"USB 67", L"USB 68",
                                                                      L"USB 69", L"USB 70", L"USB 71", L"USB 72"};
constexpr std::array<std::string_view, kConnectionCount> kNarrowIds = {"USB 65", "USB 66", "USB 67", "USB 68",
                                                                       "USB 69", "USB 70", "USB 71", "USB 72"};

}  // namespace

const std::array<std::wstring_view, kConnectionCount>& ConnectionIds() { return kWideIds; }

const std::array<std::string_view, kConnectionCount>& NarrowConnectionIds() { return kNarrowIds; }

}  // namespace rvx
