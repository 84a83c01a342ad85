#pragma once
// One run of the console as a host: the deployment, the module loaded from
// it with its two manufacturer objects initialised, and on request the
// connection listener with the phones it found. Everything is given back
// and unloaded, in that order, when the session ends.
#include <memory>
#include <optional>
#include <string>

#include "host/console/output/screen.h"
#include "host/console/runtime/connection_slots.h"
#include "host/console/runtime/deployment.h"
#include "host/console/runtime/host_callback.h"
#include "host/console/runtime/module_library.h"
#include "host/host_objects/session.h"

namespace rvx::console {

constexpr wchar_t kCallerId[] = L"rvx-console";

class Session {
public:
    explicit Session(Screen& screen);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Deploys, loads the module, makes and initialises the manufacturers.
    bool Start(const DeploymentRequest& request, std::string& error);
    // Hands the module the alert sink, which starts its listener, and (with
    // `settle`) waits until the listener has looked at the phones and found
    // no more.
    bool ListenForPhones(bool settle = true);
    // The connection id to work on: `given` ("USB 65", or only "65"), else
    // the first connected slot; nothing when no phone is connected.
    std::optional<std::wstring> Connection(const std::string& given) const;

    IPelmManufacturer& Main() { return manufacturers_->Main(); }
    IPelmManufacturerExt& Ext() { return manufacturers_->Ext(); }
    ConsoleHostCallback& Host() { return host_; }
    ConnectionAlerts& Alerts() { return alerts_; }
    const Deployment& Deployed() const { return deployment_; }
    int Speed() const { return speed_; }

    // Gives the objects back and unloads the module now.
    void End();

private:
    bool WaitForSettledListener();

    Deployment deployment_;
    ModuleLibrary module_;
    ConsoleHostCallback host_;
    ConnectionAlerts alerts_;
    hostobj::HostSessionParameters parameters_{L"GB", L"en", 0};
    std::unique_ptr<Manufacturers> manufacturers_;
    std::wstring previousDirectory_;
    int speed_ = 1;
    bool listening_ = false;
};

}  // namespace rvx::console
