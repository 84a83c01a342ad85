/*
 * Stores what a product is created with and keeps its busy flag, which BeginOperation raises and
 * EndOperation lowers under one mutex.
 */
#include "product/product.h"

#include <utility>

#include "rvx/result_codes.h"

namespace rvx {

CProduct::CProduct(std::wstring connectionId, const ConfigFile* localeTable, CSessionParameters* sessionParameters,
                   std::wstring workingFolder)
    : connectionId_(std::move(connectionId)),
      localeTable_(localeTable),
      sessionParameters_(sessionParameters),
      workingFolder_(std::move(workingFolder)) {}

int CProduct::BeginOperation() {
    std::lock_guard<std::mutex> guard(busyLock_);
    // Refuses at once; it does not wait for the running operation.
    if (busy_) return kResultBusy;
    busy_ = true;
    return kResultSuccess;
}

int CProduct::EndOperation() {
    std::lock_guard<std::mutex> guard(busyLock_);
    // An unmatched end fails and changes nothing.
    if (!busy_) return kResultMissingArgument;
    busy_ = false;
    return kResultSuccess;
}

}  // namespace rvx
