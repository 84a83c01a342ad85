/*
 * Turns one alert call into a self-contained record, then logs it, stores it and runs the hook.
 */
#include "host/test_host/alert_recorder.h"

#include "host/host_objects/text.h"
#include "platform/platform.h"

namespace rvx::testhost {

using hostobj::CopyText;

void AlertRecorder::OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) {
    Alert alert;
    alert.timeMs = platform::NowMs();
    alert.thread = std::this_thread::get_id();
    alert.text = CopyText(text);
    alert.hasConnection = connection != nullptr;
    alert.connection = connection;
    // Without a connection, id, state and name keep their defaults, so hasConnection is what tells
    // a missing one from empty values.
    if (connection) {
        alert.id = CopyText(connection->GetConnectionId());
        alert.state = connection->GetConnectionState();
        alert.name = CopyText(connection->GetConnectionName());
    }
    Log(L"OnConnectionChanged", text, static_cast<const void*>(connection));
    alerts_.Add(alert);
    hook_(alert);
}

}  // namespace rvx::testhost
