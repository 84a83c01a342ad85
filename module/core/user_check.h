#pragma once
#include "deployment/module_settings.h"

namespace rvx {

// 0 when the user may work with the module, 1100 otherwise. An empty user
// name passes only when the accepted name is itself empty.
int CheckUser(const ModuleSettings& settings, const wchar_t* userName, const wchar_t* password);

}  // namespace rvx
