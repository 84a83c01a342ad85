#pragma once
// Connection alerts to the host's IConnectionAlert. The module may replace
// the registered sink at any time, so the listener asks for it at each alert.
#include <functional>
#include <string>

#include "rvx/host.h"

namespace rvx {

constexpr const wchar_t* kConnectionAlertText = L"Not yet";

// The currently registered sink, or null.
using AlertSource = std::function<IConnectionAlert*()>;

// Alerts the registered sink, if any, with a connection object that lives
// only during the call. Whatever the host throws stays here.
void SendConnectionAlert(const AlertSource& source, const std::wstring& connectionId, int state,
                         const std::wstring& name);

}  // namespace rvx
