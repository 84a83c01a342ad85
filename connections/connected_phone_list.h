#pragma once
// The phones the listener has accepted, in the order it accepted them; at
// most one per connection slot. No lock of its own (ConnectionRegistry's).
#include <optional>
#include <string>
#include <vector>

namespace rvx {

struct ConnectedPhone {
    std::string connectionId;   // narrow form of one of the eight ids
    std::string portName;       // ANSI code page, from the port mapping
    std::string deviceName;     // ANSI code page, from the port mapping
    unsigned char present = 1;  // whether the last port mapping read listed the port
};

inline bool operator==(const ConnectedPhone& a, const ConnectedPhone& b) {
    return a.connectionId == b.connectionId && a.portName == b.portName && a.deviceName == b.deviceName &&
           a.present == b.present;
}

class ConnectedPhoneList {
public:
    const std::vector<ConnectedPhone>& Records() const { return records_; }
    std::vector<ConnectedPhone>& Records() { return records_; }

    bool Holds(const std::string& connectionId) const;
    // The lowest of the eight ids no record holds; none when all are held.
    std::optional<std::string> LowestFreeId() const;
    // False, and nothing changes, when the id is not one of the eight or is
    // already held.
    bool Append(ConnectedPhone phone);
    // Removes and returns the record of that id; later records move up.
    std::optional<ConnectedPhone> Take(const std::string& connectionId);

private:
    std::vector<ConnectedPhone> records_;
};

}  // namespace rvx
