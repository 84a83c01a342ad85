#pragma once
// The built module, loaded as a host loads it: by file, its six exports
// looked up by name, the two manufacturer objects made and given back
// through them.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "rvx/exports.h"

namespace rvx::console {

class ModuleLibrary {
public:
    // Loads `path` and resolves the six exports; false with the system's
    // reason (or the missing export) in `error`, which names the module as
    // `shownPath`.
    bool Load(const std::wstring& path, const std::wstring& shownPath, std::string& error);
    bool IsLoaded() const { return library_.IsLoaded(); }
    // Unloads the module now (its unload stops the listener).
    bool Unload();

    CreateManufacturerInterfaceFn createManufacturer = nullptr;
    CreateManufacturerInterfaceExtFn createManufacturerExt = nullptr;
    DeleteManufacturerInterfaceFn deleteManufacturer = nullptr;
    DeleteManufacturerInterfaceExtFn deleteManufacturerExt = nullptr;
    SetConnectionAlertInterfaceFn setConnectionAlert = nullptr;
    SetReportServerAccessInterfaceFn setReportServerAccess = nullptr;

private:
    platform::SharedLibrary library_;
};

// The two manufacturer objects of one run, given back to the module when
// the run ends.
class Manufacturers {
public:
    Manufacturers(ModuleLibrary& module, IHostCallback& host);
    ~Manufacturers();
    Manufacturers(const Manufacturers&) = delete;
    Manufacturers& operator=(const Manufacturers&) = delete;

    bool Made() const { return main_ && ext_; }
    IPelmManufacturer& Main() { return *main_; }
    IPelmManufacturerExt& Ext() { return *ext_; }

private:
    ModuleLibrary& module_;
    IPelmManufacturer* main_ = nullptr;
    IPelmManufacturerExt* ext_ = nullptr;
};

}  // namespace rvx::console
