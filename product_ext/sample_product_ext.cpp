/*
 * Builds the extended product and offers two ways to read the serial number through the same phone
 * link. GetPsn reports a failed read as an error and leaves the output alone, whereas QueryPsn
 * requires a connection id but accepts whatever text the read left.
 */
#include "product_ext/sample_product_ext.h"

#include <utility>

#include "platform/platform.h"
#include "product/out_args.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

constexpr wchar_t kCreatedLine[] = L"[ServiceModule00006]Create DataAdapter object Succeed! ";
constexpr wchar_t kPsnErrorLine[] = L"[ServiceModule00006]Get Psn Error";
constexpr wchar_t kPsnLine[] = L"[ServiceModule00006]PSN Numeber is";

}  // namespace

CSampleProductExt::CSampleProductExt(std::wstring connectionId, std::wstring workingFolder,
                                     CSessionParameters* sessionParameters, AdapterLease lease,
                                     ProductServices services)
    : connectionId_(std::move(connectionId)),
      sessionParameters_(sessionParameters),
      workingFolder_(std::move(workingFolder)),
      services_(std::move(services)),
      phone_(std::move(lease)) {
    platform::DebugLine(kCreatedLine);
}

int CSampleProductExt::GetPsn(IString* out) {
    // Checked first, so a null output costs no phone read.
    if (!out) return kResultMissingArgument;
    PhoneTextRead psn = phone_.Read(PhoneText::SerialNumber);
    if (!psn.ok) {
        platform::DebugLine(kPsnErrorLine);
        return kResultNotIdentified;
    }
    platform::DebugLine(kPsnLine);
    platform::DebugLine(psn.text);
    out->SetText(psn.text.c_str());
    return kResultSuccess;
}

int CSampleProductExt::QueryPsn(IString* out) {
    // Tested before `out`, so with no connection id the result is kResultPhoneNotFound even when
    // `out` is null. Success here does not prove that the phone answered.
    if (connectionId_.empty()) {
        platform::DebugLine(kPsnErrorLine);
        return kResultPhoneNotFound;
    }
    if (!out) return kResultMissingArgument;
    // Whatever the read left, also after a failure.
    out->SetText(phone_.Read(PhoneText::SerialNumber).text.c_str());
    return kResultSuccess;
}

}  // namespace rvx
