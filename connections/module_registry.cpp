/*
 * Creates the shared registry on the first call; later calls return the same one.
 */
#include "connections/module_registry.h"

namespace rvx {

ConnectionRegistry& ModuleConnectionRegistry() {
    static ConnectionRegistry registry;
    return registry;
}

}  // namespace rvx
