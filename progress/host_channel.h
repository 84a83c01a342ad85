#pragma once
// Forwards a user question to the host at once, on the calling thread.
#include <string>

#include "rvx/host.h"

namespace rvx {

// What Request returns when there is no host to ask or the host threw.
constexpr int kHostRequestFailed = -1;

class HostChannel {
public:
    // Neither argument is owned; callerId must stay valid while it is used.
    HostChannel(IHostCallback* host, const wchar_t* callerId);

    // The host's RequestUserAction result, unchanged.
    int Request(int kind, int value, const std::wstring& title, const std::wstring& message, IStringList* options,
                int buttons, int* answer, IString* answerText);

private:
    IHostCallback* host_;
    const wchar_t* callerId_;
};

}  // namespace rvx
