/*
 * Cuts a port name down to the text after its prefix and folds the leading digits there into an
 * int.
 */
#include "connections/port_number.h"

#include <limits>

namespace rvx {
namespace {

constexpr std::string_view kPortPrefix = "COM";

}  // namespace

std::optional<int> PortNumberOf(std::string_view portName) {
    std::size_t at = portName.find(kPortPrefix);
    if (at == std::string_view::npos || portName.empty()) return std::nullopt;
    std::size_t first = at + kPortPrefix.size();
    // The last character is dropped unseen: "(COM12)" gives 12, a bare "COM12" gives 1.
    std::size_t end = portName.size() - 1;
    if (first >= end) return std::nullopt;
    std::string_view digits = portName.substr(first, end - first);

    long long value = 0;
    std::size_t used = 0;
    for (; used < digits.size() && digits[used] >= '0' && digits[used] <= '9'; ++used) {
        value = value * 10 + (digits[used] - '0');
        // Tested at each digit, so value cannot overflow however many follow.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    if (used == 0) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace rvx
