/*
 * Ends an adapter in two separately guarded steps, so a throwing ClosePort does not skip the
 * release.
 */
#include "connections/open_adapter.h"

#include "platform/guarded.h"

namespace rvx {

OpenAdapter::~OpenAdapter() {
    if (forgotten_ || !adapter_) return;
    Guarded([&] { adapter_->ClosePort(); });
    Guarded([&] { companions_.ReleaseDataAdapter(&adapter_); });
}

}  // namespace rvx
