#include "connections/connection_alert.h"

#include "connections/device_connection.h"
#include "platform/guarded.h"

namespace rvx {

void SendConnectionAlert(const AlertSource& source, const std::wstring& connectionId, int state,
                         const std::wstring& name) {
    IConnectionAlert* sink = source ? Guarded<IConnectionAlert*>(nullptr, source) : nullptr;
    if (!sink) return;
    CDeviceConnection connection(connectionId.c_str(), state, name.c_str());
    Guarded([&] { sink->OnConnectionChanged(kConnectionAlertText, &connection); });
}

}  // namespace rvx
