#pragma once
// One run of the console as a host: the deployment, the module loaded from
// it with its two manufacturer objects initialised, and on request the
// connection listener with the phones it found. Everything is given back
// and unloaded, in that order, when the session ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/console/output/screen.h"
#include "host/console/runtime/connection_slots.h"
#include "host/console/runtime/deployment.h"
#include "host/console/runtime/host_callback.h"
#include "host/console/runtime/module_library.h"
#include "host/host_objects/session.h"

namespace rvx::console {

constexpr wchar_t kCallerId[] = L"rvx-console";

// Runs with the connected slots each time they change while the console waits.
using SlotsSeen = std::function<void(const std::vector<std::string>&)>;

// The objects one phone's own host thread works through when several phones
// run at once: manufacturer objects and a host callback of its own.
struct PhoneObjects {
    Manufacturers* manufacturers;
    ConsoleHostCallback* host;
};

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
    // Hands the module the alert sink and waits only as long as a command on
    // `slot` needs: until that slot's phone is announced (any phone, for the
    // first connected slot when `slot` is empty), or, when it stays empty,
    // until the listener has settled. `seen` runs with the connected slots
    // each time they change. False when interrupted or out of time.
    bool ListenForPhoneOn(const std::string& slot, const SlotsSeen& seen);
    // The connection id to work on: `given` ("USB 65", or only "65"), else
    // the first connected slot; nothing when no phone is connected.
    std::optional<std::wstring> Connection(const std::string& given) const;

    // The session's objects, or on a thread bound to one phone's (ThreadObjects) that phone's.
    IPelmManufacturer& Main();
    IPelmManufacturerExt& Ext();
    ConsoleHostCallback& Host();
    // Manufacturer objects of their own for `host`, initialised as the
    // session's; null with the cause in `error`.
    std::unique_ptr<Manufacturers> MakeManufacturers(IHostCallback& host, std::string& error);
    // While it lives, the calling thread works through `objects`.
    class ThreadObjects {
    public:
        explicit ThreadObjects(PhoneObjects objects);
        ~ThreadObjects();
        ThreadObjects(const ThreadObjects&) = delete;
        ThreadObjects& operator=(const ThreadObjects&) = delete;

    private:
        PhoneObjects objects_;
    };
    ConnectionAlerts& Alerts() { return alerts_; }
    const Deployment& Deployed() const { return deployment_; }
    int Speed() const { return speed_; }

    // A result file the run could not write (--save): the set-up exit status.
    void NoteUnwrittenFile() { unwrittenFile_ = true; }
    bool LeftAFileUnwritten() const { return unwrittenFile_; }

    // Gives the objects back and unloads the module now.
    void End();

private:
    bool StartListener();
    // Waits until `enough` holds or the listener has settled (a whole round
    // without a new alert after its first round, every plugged lab phone
    // connected or several quiet rounds in a row), counting the rounds of
    // this session's listener only.
    bool WaitForListener(const std::function<bool(const std::vector<std::string>&)>& enough, const SlotsSeen& seen);

    Deployment deployment_;
    ModuleLibrary module_;
    ConsoleHostCallback host_;
    ConnectionAlerts alerts_;
    hostobj::HostSessionParameters parameters_{L"GB", L"en", 0};
    std::unique_ptr<Manufacturers> manufacturers_;
    std::wstring previousDirectory_;
    int speed_ = 1;
    bool listening_ = false;
    int roundsBeforeListening_ = 0;  // the lab counts rounds for the whole process
    bool unwrittenFile_ = false;
};

}  // namespace rvx::console
