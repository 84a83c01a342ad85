#pragma once
// Module-wide state: the host's connection alert sink, the report server
// access pointer, the connection listener and the module folder. The
// pointers are atomic: the listener reads the sink while the host replaces it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "rvx/host.h"

namespace rvx {

class CPhoneConnectedListener;

struct ModuleState {
    std::atomic<IConnectionAlert*> alertSink{nullptr};
    std::atomic<void*> reportServerAccess{nullptr};
    std::mutex listenerLock;  // guards listener
    std::unique_ptr<CPhoneConnectedListener> listener;
    std::wstring ModuleFolder;  // written once at creation, read only afterwards
};

}  // namespace rvx
