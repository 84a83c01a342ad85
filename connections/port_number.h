#pragma once
// The serial port number in a mapped port name such as "Orvel USB (COM12)":
// the leading decimal digits after the first "COM", leaving out the name's
// last character (the closing bracket). None without "COM", without digits
// there, or when the number does not fit.
#include <optional>
#include <string_view>

namespace rvx {

std::optional<int> PortNumberOf(std::string_view portName);

}  // namespace rvx
