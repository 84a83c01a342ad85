#pragma once
// The module's one set of connection registries, shared by the listener,
// the manufacturers, the product factory and the products. Tests make
// their own ConnectionRegistry instead.
#include "connections/connection_registry.h"

namespace rvx {

ConnectionRegistry& ModuleConnectionRegistry();

}  // namespace rvx
