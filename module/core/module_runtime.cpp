#include "module/core/module_runtime.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "connections/connection_registry.h"
#include "connections/phone_connected_listener.h"
#include "connections/system_companions.h"
#include "locks/flash_port_claims.h"
#include "module/core/product_factory.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"
#include "product/flashing/debug_console.h"
#include "product/flashing/system_flash_calls.h"
#include "settings_queue/settings_queue.h"

namespace rvx {
namespace {

std::mutex& InstanceLock() {
    static platform::NoDestructor<std::mutex> lock;  // usable until the very end of the process
    return *lock;
}

std::atomic<ModuleRuntime*> instance{nullptr};

// Runtimes kept for a given-up listener thread: never freed, but still known.
std::vector<ModuleRuntime*>& KeptRuntimes() {
    static platform::NoDestructor<std::vector<ModuleRuntime*>> kept;
    return *kept;
}

constexpr std::uint32_t kNoBoundSet = 0;
std::atomic<std::uint32_t> listenerStopBoundRealMs{kNoBoundSet};

constexpr wchar_t kListenerAbandonedLine[] =
    L"[ServiceModule00006]The connection listener did not end in time; the module's objects are left in place";

}  // namespace

// Creation order: the connection registries (the connection table first),
// the module state with its folder, the settings, the shared flashing debug
// console, the claim on flash ports, the product factory, the settings queue. The members are declared
// in that order.
ModuleRuntime::ModuleRuntime() : connections_(std::make_unique<ConnectionRegistry>()) {
    state_.ModuleFolder = platform::ModuleFolder();
    settings_ = ModuleSettings::Load(state_.ModuleFolder);
    settings_.Apply();
    debugConsole_ = std::make_unique<SharedDebugConsole>(SystemFlashCalls());
    flashPorts_ = std::make_unique<FlashPortClaims>();
    factory_ = std::make_unique<ProductFactory>(*connections_, state_.ModuleFolder);
    factory_->UseFlashing(&SystemFlashCalls(), debugConsole_.get(), settings_.flashWaitSeconds);
    factory_->UseFlashPortClaims(flashPorts_.get());
    queue_ = std::make_unique<SettingsFileQueue>();
    factory_->UseOfferSettings(queue_.get());
}

ModuleRuntime::~ModuleRuntime() {
    factory_->UseOfferSettings(nullptr);
    queue_.reset();
    factory_.reset();
    flashPorts_.reset();
    debugConsole_.reset();
    connections_.reset();
}

ModuleRuntime& ModuleRuntime::Instance() {
    if (ModuleRuntime* existing = instance.load()) return *existing;
    Create();
    return *instance.load();
}

void ModuleRuntime::Create() {
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (!instance.load()) instance = new ModuleRuntime;
}

void ModuleRuntime::Destroy(bool processExit) {
    std::lock_guard<std::mutex> guard(InstanceLock());
    ModuleRuntime* runtime = instance.exchange(nullptr);
    if (!runtime) return;
    if (runtime->StopListener(processExit)) {
        delete runtime;
    } else {
        // The thread still runs and reaches the registries, the companions
        // and this runtime: none of it may be freed.
        platform::DebugLine(kListenerAbandonedLine);
        KeptRuntimes().push_back(runtime);
    }
    // At process exit the system closes the debug log file: every line is
    // flushed already, and on Windows a thread the system ended may still
    // hold its lock.
    if (!processExit) platform::CloseDebugLogFile();
}

void ModuleRuntime::SetListenerStopBound(std::uint32_t realMs) { listenerStopBoundRealMs = realMs; }

std::uint32_t ModuleRuntime::ListenerStopBound() const {
    std::uint32_t set = listenerStopBoundRealMs.load();
    if (set != kNoBoundSet) return set;
    return settings_.listenerStopBoundMs.value_or(CPhoneConnectedListener::kStopBoundRealMs);
}

bool ModuleRuntime::StopListener(bool processExit) {
    std::unique_ptr<CPhoneConnectedListener> listener;
    {
        std::lock_guard<std::mutex> guard(state_.listenerLock);
        listener = std::move(state_.listener);
    }
    if (!listener) return true;
    bool ended = processExit ? listener->StopForProcessExit(ListenerStopBound()) : listener->Stop(ListenerStopBound());
    if (ended) return true;
    // The given-up thread's object stays with the runtime that is kept.
    std::lock_guard<std::mutex> guard(state_.listenerLock);
    state_.listener = std::move(listener);
    return false;
}

IConnectionAlert* ModuleRuntime::SetConnectionAlert(IConnectionAlert* sink) {
    std::lock_guard<std::mutex> guard(state_.listenerLock);
    if (!state_.listener) {
        auto listener = std::make_unique<CPhoneConnectedListener>(*connections_, SystemCompanions(),
                                                                  [this] { return state_.alertSink.load(); });
        if (listener->Start()) state_.listener = std::move(listener);
    }
    state_.alertSink = sink;
    return sink;
}

int ModuleRuntime::GetConnections(IDeviceConnectionList* list, IString* errorText) {
    return connections_->GetConnections(list, errorText, state_.alertSink.load());
}

}  // namespace rvx
