#pragma once
// COM initialisation for one operation on the calling thread, as a
// single-threaded apartment. The matching uninitialisation happens only when
// the initialisation succeeded (S_OK or S_FALSE): on a thread already in the
// multithreaded apartment CoInitialize fails with RPC_E_CHANGED_MODE, and
// uninitialising then would tear down the host's own COM. Without COM (the
// libxml2 engine) it does nothing and reports S_OK.
#include "formats/xml/com_error.h"

namespace rvx::xml {

class ComScope {
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    HResult result() const noexcept { return result_; }
    bool initialized() const noexcept { return Succeeded(result_); }

private:
    HResult result_;
};

}  // namespace rvx::xml
