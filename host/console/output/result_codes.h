#pragma once
// What each result code of the module means, as a person reads it.
#include <string>

namespace rvx::console {

std::string ResultMeaning(int code);
// "302 (no product for the connection: ...)"
std::string ResultWithMeaning(int code);

}  // namespace rvx::console
