#pragma once
// The eight connection slots "USB 65" to "USB 72", in id order. The host and
// the connection table use the wide form; the adapter table and the list of
// connected phones key on the narrow (ANSI code page) form of the same text.
#include <array>
#include <cstddef>
#include <string>

namespace rvx {

constexpr std::size_t kConnectionCount = 8;

const std::array<std::wstring, kConnectionCount>& ConnectionIds();
const std::array<std::string, kConnectionCount>& NarrowConnectionIds();

}  // namespace rvx
