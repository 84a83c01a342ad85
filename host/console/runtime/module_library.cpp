/*
 * Loads the module, looks up its exports and manages the lifetime of the two manufacturer objects.
 * Load must succeed before a Manufacturers is built, since its constructor calls through the
 * resolved pointers. The Manufacturers must be destroyed before Unload, because its destructor
 * calls back into the module; Session::End keeps that order.
 */
#include "host/console/runtime/module_library.h"

namespace rvx::console {
namespace {

// The values index kModuleExportNames, so their order must match that array.
enum ExportIndex {
    kCreate,
    kCreateExt,
    kDelete,
    kDeleteExt,
    kSetConnectionAlert,
    kSetReportServerAccess,
};

template <typename Fn>
bool Resolve(const platform::SharedLibrary& library, ExportIndex index, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(library.Symbol(kModuleExportNames[index]));
    if (!fn) error = std::string("the module has no export \"") + kModuleExportNames[index] + "\"";
    return fn != nullptr;
}

}  // namespace

bool ModuleLibrary::Load(const std::wstring& path, const std::wstring& shownPath, std::string& error) {
    library_ = platform::SharedLibrary::LoadWithItsFolder(path);
    if (!library_.IsLoaded()) {
        // The system's message may end in line breaks, which are trimmed so the error stays on one
        // line.
        std::wstring reason = platform::SharedLibrary::LastError();
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
        error = "cannot load the module " + platform::WideToUtf8(shownPath) + ": " + platform::WideToUtf8(reason);
        return false;
    }
    bool resolved = Resolve(library_, kCreate, createManufacturer, error) &&
                    Resolve(library_, kCreateExt, createManufacturerExt, error) &&
                    Resolve(library_, kDelete, deleteManufacturer, error) &&
                    Resolve(library_, kDeleteExt, deleteManufacturerExt, error) &&
                    Resolve(library_, kSetConnectionAlert, setConnectionAlert, error) &&
                    Resolve(library_, kSetReportServerAccess, setReportServerAccess, error);
    if (!resolved) {
        error = platform::WideToUtf8(shownPath) + ": " + error;
        // A module that lacks an export is not kept loaded.
        library_.Unload();
    }
    return resolved;
}

bool ModuleLibrary::Unload() { return library_.Unload(); }

// Either pointer may come back null; Made() tells, and must hold before Main() or Ext() is used.
Manufacturers::Manufacturers(ModuleLibrary& module, IHostCallback& host) : module_(module) {
    main_ = module.createManufacturer(&host);
    ext_ = module.createManufacturerExt(&host);
}

// Each object goes back through its own delete export, and the null checks cover a half-made pair.
Manufacturers::~Manufacturers() {
    if (main_) module_.deleteManufacturer(main_);
    if (ext_) module_.deleteManufacturerExt(ext_);
}

}  // namespace rvx::console
