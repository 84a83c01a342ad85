// The six exports and the module's load and unload hooks. Nothing escapes
// them: each catches at its edge and answers with its failure result.
#include "rvx/exports.h"
#include "module/core/manufacturer.h"
#include "module/core/manufacturer_ext.h"
#include "module/core/module_runtime.h"
#include "platform/module_entry.h"

namespace rvx {

void OnModuleLoad() {
    try {
        ModuleRuntime::Create();
    } catch (...) {
        // Created again on first use.
    }
}

void OnModuleUnload(bool processExit) {
    try {
        ModuleRuntime::Destroy(processExit);
    } catch (...) {
    }
}

namespace {

constexpr int kDeleted = 1;
constexpr int kNotDeleted = 0;

// Concrete and registry must be the same pair in the create and the delete export, since
// DeleteObject relies on the registry to know that its cast to Concrete is right.
template <typename Concrete, typename Interface>
Interface* CreateObject(IHostCallback* host, LiveObjects<Interface>& (ModuleRuntime::*registry)()) {
    try {
        ModuleRuntime& runtime = ModuleRuntime::Instance();
        // The unique_ptr owns the object until Add has returned: if recording throws, the object
        // is destroyed and the host gets null, so an unrecorded object never reaches it.
        auto object = std::make_unique<Concrete>(host, runtime);
        (runtime.*registry)().Add(object.get());
        return object.release();
    } catch (...) {
        return nullptr;
    }
}

template <typename Concrete, typename Interface>
int DeleteObject(Interface* object, LiveObjects<Interface>& (ModuleRuntime::*registry)()) {
    try {
        // Remove comes before the delete and forgets the pointer under the registry's lock, so of
        // two deletes racing for one object only one gets past this line.
        if (!(ModuleRuntime::Instance().*registry)().Remove(object)) return kNotDeleted;
        // Deleting as Concrete runs the full destructor whether or not the interface declares a
        // virtual one.
        delete static_cast<Concrete*>(object);
        return kDeleted;
    } catch (...) {
        return kNotDeleted;
    }
}

}  // namespace
}  // namespace rvx

using rvx::CPelmManufacturer;
using rvx::CPelmManufacturerExt;
using rvx::ModuleRuntime;

extern "C" {

IPelmManufacturer* RVX_STDCALL CreateManufacturerInterface(IHostCallback* host) {
    return rvx::CreateObject<CPelmManufacturer>(host, &ModuleRuntime::Manufacturers);
}

IPelmManufacturerExt* RVX_STDCALL CreateManufacturerInterfaceExt(IHostCallback* host) {
    return rvx::CreateObject<CPelmManufacturerExt>(host, &ModuleRuntime::ManufacturersExt);
}

int RVX_STDCALL DeleteManufacturerInterface(IPelmManufacturer* object) {
    return rvx::DeleteObject<CPelmManufacturer>(object, &ModuleRuntime::Manufacturers);
}

int RVX_STDCALL DeleteManufacturerInterfaceExt(IPelmManufacturerExt* object) {
    return rvx::DeleteObject<CPelmManufacturerExt>(object, &ModuleRuntime::ManufacturersExt);
}

IConnectionAlert* RVX_STDCALL SetConnectionAlertInterface(IConnectionAlert* sink) {
    try {
        return ModuleRuntime::Instance().SetConnectionAlert(sink);
    } catch (...) {
        // On failure the host gets back the very sink it passed in.
        return sink;
    }
}

void* RVX_STDCALL SetReportServerAccessInterface(void* pointer) {
    try {
        ModuleRuntime::Instance().State().reportServerAccess = pointer;
    } catch (...) {
    }
    // Returned also when storing it failed, so the result does not tell whether the pointer was
    // kept.
    return pointer;
}
}
