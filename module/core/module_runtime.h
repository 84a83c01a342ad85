#pragma once
// Every module-wide object, created in one order when the module is loaded
// and destroyed in the reverse order when it is unloaded, the connection
// listener stopped first. A core linked statically (tests) makes it on
// first use.
#include <cstdint>
#include <memory>

#include "deployment/module_settings.h"
#include "module/core/live_objects.h"
#include "module/core/module_state.h"
#include "rvx/manufacturer.h"

namespace rvx {

class ConnectionRegistry;
class FlashPortClaims;
class ProductFactory;
class SettingsFileQueue;
class SharedDebugConsole;

class ModuleRuntime {
public:
    static ModuleRuntime& Instance();
    static void Create();
    // processExit: the process is ending (on Windows the listener thread is
    // gone); the phones' links are then left to the system. A normal unload
    // has the listener close them. When the listener has to be given up,
    // nothing is freed.
    static void Destroy(bool processExit);
    // How long (real time) an unload waits for the listener outside a host
    // call; 0: the settings' test_listener_stop_bound_ms, else 15 s. Tests
    // shorten it.
    static void SetListenerStopBound(std::uint32_t realMs);

    ConnectionRegistry& Connections() { return *connections_; }
    ModuleState& State() { return state_; }
    const std::wstring& ModuleFolder() const { return state_.ModuleFolder; }
    const ModuleSettings& Settings() const { return settings_; }
    ProductFactory& Factory() { return *factory_; }
    SettingsFileQueue& Queue() { return *queue_; }
    LiveObjects<IPelmManufacturer>& Manufacturers() { return manufacturers_; }
    LiveObjects<IPelmManufacturerExt>& ManufacturersExt() { return manufacturersExt_; }

    // Starts the listener on the first call; every call replaces the sink.
    IConnectionAlert* SetConnectionAlert(IConnectionAlert* sink);
    int GetConnections(IDeviceConnectionList* list, IString* errorText);

    ModuleRuntime(const ModuleRuntime&) = delete;
    ModuleRuntime& operator=(const ModuleRuntime&) = delete;

private:
    ModuleRuntime();
    ~ModuleRuntime();
    // False when the listener thread had to be given up.
    bool StopListener(bool processExit);
    std::uint32_t ListenerStopBound() const;

    std::unique_ptr<ConnectionRegistry> connections_;
    ModuleState state_;
    ModuleSettings settings_;
    std::unique_ptr<SharedDebugConsole> debugConsole_;
    std::unique_ptr<FlashPortClaims> flashPorts_;
    std::unique_ptr<ProductFactory> factory_;
    std::unique_ptr<SettingsFileQueue> queue_;
    LiveObjects<IPelmManufacturer> manufacturers_;
    LiveObjects<IPelmManufacturerExt> manufacturersExt_;
};

}  // namespace rvx
