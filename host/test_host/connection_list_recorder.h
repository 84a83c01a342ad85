/*
 * A connection list that stores what it is given as records, for reading back through
 * Connections().
 */
#pragma once
// Records the connections the module adds to the host's list.
#include <string>

#include "host/host_objects/call_log.h"
#include "host/host_objects/recording.h"
#include "rvx/host.h"

namespace rvx::testhost {

// AddConnection fills this by position, so the field order must stay id, state, name.
struct ConnectionRecord {
    std::wstring id;
    int state = 0;
    std::wstring name;
};

class ConnectionListRecorder : public IDeviceConnectionList, public hostobj::Logged {
public:
    // These two do nothing but log the call.
    void Placeholder1() override;
    void Placeholder2() override;
    void AddConnection(const wchar_t* id, int state, const wchar_t* name) override;

    const hostobj::Recording<ConnectionRecord>& Connections() const { return connections_; }

private:
    hostobj::Recording<ConnectionRecord> connections_;
};

}  // namespace rvx::testhost
