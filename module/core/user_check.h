#pragma once
#include <cstddef>

#include "deployment/module_settings.h"

namespace rvx {

// The longest user name or password the check takes, in Unicode characters:
// the password is hashed, and the hash's work grows with its length.
constexpr std::size_t kMaxUserTextCharacters = 1024;

// 0 when the user may work with the module, 1100 otherwise. An empty user
// name passes only when the accepted name is itself empty. A name or password
// that is not well-formed Unicode or longer than kMaxUserTextCharacters is
// refused before anything is compared or hashed.
int CheckUser(const ModuleSettings& settings, const wchar_t* userName, const wchar_t* password);

}  // namespace rvx
