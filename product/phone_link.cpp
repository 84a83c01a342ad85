/*
 * Turns each request to the phone into one call on the leased data adapter and hands back its
 * result code or text. Every request goes through Call, which answers -1 when there is no adapter
 * or the call raised, so callers need no exception handling of their own. Text requests first look
 * up the getter and its buffer size in CallOf, then convert the filled buffer to wide text.
 */
#include "product/phone_link.h"

#include <vector>

#include "companions/data_adapter.h"
#include "platform/guarded.h"
#include "platform/platform.h"

namespace rvx {
namespace {

// What a call that raised or found no adapter answers.
constexpr int kCallFailed = -1;

// Pairs a getter with its buffer size, so the allocation and the length told to the adapter come
// from the same value.
struct TextCall {
    int (DataAdapter::*read)(char*, int);
    int bufferSize;
};

TextCall CallOf(PhoneText which) {
    switch (which) {
        case PhoneText::TypeDesignator: return {&DataAdapter::GetTypeDesignator, kIdentityTextBufferSize};
        case PhoneText::ProductCode: return {&DataAdapter::GetCPC, kIdentityTextBufferSize};
        case PhoneText::Imei: return {&DataAdapter::GetIMEINumber, kIdentityTextBufferSize};
        case PhoneText::HardwareId: return {&DataAdapter::GetHWID, kIdentityTextBufferSize};
        case PhoneText::SerialNumber: return {&DataAdapter::GetPsnNumber, kShortTextBufferSize};
        // Leaves the switch for the return below, which also covers a value outside the
        // enumeration.
        case PhoneText::SoftwareVersion: break;
    }
    return {&DataAdapter::GetSWVersion, kShortTextBufferSize};
}

}  // namespace

// A private template can be defined here because its uses are all in this file.
template <class F>
int PhoneLink::Call(F&& call) const {
    if (!lease_) return kCallFailed;
    return Guarded(kCallFailed, [&] { return lease_.Call(call); });
}

PhoneTextRead PhoneLink::Read(PhoneText which) const {
    TextCall call = CallOf(which);
    // Zero-filled, so a call that fails before writing anything yields empty text, not stray
    // bytes.
    std::vector<char> buffer(static_cast<std::size_t>(call.bufferSize), '\0');
    int result = Call([&](DataAdapter& adapter) { return (adapter.*call.read)(buffer.data(), call.bufferSize); });
    return {result == 0, platform::AnsiBufferToWide(buffer.data(), buffer.size())};
}

int PhoneLink::SelfTestResult(int index) const {
    int outcome = 0;  // not used: the result alone says whether the test passed
    return Call([&](DataAdapter& adapter) { return adapter.GetSelfTestResult(index, &outcome); });
}

int PhoneLink::Restart() const {
    // A missing adapter gives -1, which the phone update treats as a plain failure, unlike the
    // time-out code 202.
    return Call([](DataAdapter& adapter) { return adapter.RestartPhone(); });
}

std::wstring PhoneLink::LastErrorText() const {
    std::vector<char> buffer(static_cast<std::size_t>(kIdentityTextBufferSize), '\0');
    // The result is dropped: after a failure the buffer is converted as it stands.
    Call([&](DataAdapter& adapter) { return adapter.GetLastErrorText(buffer.data(), kIdentityTextBufferSize); });
    return platform::AnsiBufferToWide(buffer.data(), buffer.size());
}

int PhoneLink::HardwareTest(int number) const {
    int value = 0;  // not used: the result alone tells
    return Call([&](DataAdapter& adapter) { return adapter.GetHardwareTest(number, &value); });
}

}  // namespace rvx
