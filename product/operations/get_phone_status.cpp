// The phone status: the identity check and two fixed values.
#include "product/out_args.h"
#include "product/sample_product.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// Reports two constant numbers once the phone has passed the identity check.
constexpr int kStatusFirstValue = 123;
constexpr int kStatusSecondValue = 456;

}  // namespace

int CSampleProduct::GetPhoneStatus(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter*, HostChannel*,
                                   int* firstValue, int* secondValue, IString* errorText) {
    // A failed check returns its own code and leaves both values unwritten, so a caller may read
    // them only after success.
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    Store(firstValue, kStatusFirstValue);
    Store(secondValue, kStatusSecondValue);
    return kResultSuccess;
}

}  // namespace rvx
