#pragma once
// The backup identifier: the prefix, the time in seconds since 1970 and a
// number from 0 to 32767 drawn from a generator seeded with that time, all
// decimal and without separators.
#include <cstdint>
#include <string>

namespace rvx {

constexpr wchar_t kBackupIdPrefix[] = L"BID";

std::wstring MakeBackupId(const std::wstring& prefix);
// The same for a given time (tests).
std::wstring MakeBackupId(const std::wstring& prefix, std::int64_t secondsSince1970);

}  // namespace rvx
