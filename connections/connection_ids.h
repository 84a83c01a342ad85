#pragma once
// The eight connection slots "USB 65" to "USB 72", in id order. The host and
// the connection table use the wide form; the adapter table and the list of
// connected phones key on the narrow (ANSI code page) form of the same text.
// Literals, never built on the heap: the listener may read them at process
// exit after the binary's static destructors, and unloading the binary
// leaves nothing behind.
#include <array>
#include <cstddef>
#include <string_view>

namespace rvx {

constexpr std::size_t kConnectionCount = 8;

const std::array<std::wstring_view, kConnectionCount>& ConnectionIds();
const std::array<std::string_view, kConnectionCount>& NarrowConnectionIds();

}  // namespace rvx
