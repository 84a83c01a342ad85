/*
 * Passes a question to the host and turns both a missing host and any exception into
 * kHostRequestFailed, so callers handle a result code alone. A host that itself returns -1 looks
 * the same.
 */
#include "progress/host_channel.h"

namespace rvx {

HostChannel::HostChannel(IHostCallback* host, const wchar_t* callerId) : host_(host), callerId_(callerId) {}

int HostChannel::Request(int kind, int value, const std::wstring& title, const std::wstring& message,
                         IStringList* options, int buttons, int* answer, IString* answerText) {
    if (!host_) {
        return kHostRequestFailed;
    }
    try {
        return host_->RequestUserAction(callerId_, kind, value, title.c_str(), message.c_str(), options, buttons,
                                        answer, answerText);
    } catch (...) {
        return kHostRequestFailed;
    }
}

}  // namespace rvx
