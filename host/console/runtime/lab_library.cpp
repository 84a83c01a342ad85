/*
 * Loads the lab's libraries once per process and publishes their control functions as a table of
 * pointers. LoadLab works through the libraries in order, resolves the functions from the first,
 * and sets the loaded flag last. LabLoaded reads that flag, and Lab hands out the table, whose
 * pointers stay null until they are resolved.
 */
#include "host/console/runtime/lab_library.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace rvx::console {
namespace {

// PhoneLab first: the four companions import it.
constexpr const wchar_t* kLabLibraries[] = {L"PhoneLab", L"PhoneAdapter", L"PhoneScan", L"PortMapping", L"UsbFlasher"};

struct LoadedLab {
    std::vector<platform::SharedLibrary> libraries;
    LabFunctions functions;
    std::atomic<bool> loaded{false};  // set once the functions are
};

LoadedLab& TheLab() {
    // Never destroyed: the lab's threads may outlive every static.
    static LoadedLab* lab = new LoadedLab;
    return *lab;
}

// Stores the symbol in `fn` with the type the field declares; a null symbol fails with its name in
// `error`.
template <typename Fn>
bool Resolve(const platform::SharedLibrary& library, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(library.Symbol(name));
    if (!fn) error = std::string("the phone lab has no function ") + name;
    return fn != nullptr;
}

// The && chain stops at the first missing function, so `error` names that one.
bool ResolveFunctions(const platform::SharedLibrary& phoneLab, LabFunctions& functions, std::string& error) {
    return Resolve(phoneLab, "PhoneLab_GetField", functions.getField, error) &&
           Resolve(phoneLab, "PhoneLab_SetField", functions.setField, error) &&
           Resolve(phoneLab, "PhoneLab_UseLabFile", functions.useLabFile, error) &&
           Resolve(phoneLab, "PhoneLab_LabFileReportCount", functions.labFileReportCount, error) &&
           Resolve(phoneLab, "PhoneLab_SetClockFactor", functions.setClockFactor, error) &&
           Resolve(phoneLab, "PhoneLab_CallCount", functions.callCount, error);
}

}  // namespace

bool LoadLab(std::string& error) {
    static std::mutex lock;
    // Two threads calling at once take turns, and the second finds the lab loaded.
    std::lock_guard<std::mutex> guard(lock);
    LoadedLab& lab = TheLab();
    if (lab.loaded) return true;
    // Collected locally and handed over only when everything succeeded: after a failure `loaded`
    // is still false and the next call starts again from the first library.
    std::vector<platform::SharedLibrary> libraries;
    for (const wchar_t* name : kLabLibraries) {
        std::wstring path = platform::HostExecutableFolder() + platform::SharedLibrary::FileName(name);
        platform::SharedLibrary library = platform::SharedLibrary::Load(path);
        if (!library.IsLoaded()) {
            error = "cannot load the phone lab's " + platform::WideToUtf8(path) + ": " +
                    platform::WideToUtf8(platform::SharedLibrary::LastError());
            return false;
        }
        libraries.push_back(std::move(library));
    }
    // front() is PhoneLab because kLabLibraries lists it first; changing that order would look up
    // the functions in the wrong library.
    if (!ResolveFunctions(libraries.front(), lab.functions, error)) return false;
    lab.libraries = std::move(libraries);
    // Set after the table is filled: a thread that sees true through the atomic also sees the
    // resolved pointers.
    lab.loaded = true;
    return true;
}

bool LabLoaded() { return TheLab().loaded; }

const LabFunctions& Lab() { return TheLab().functions; }

}  // namespace rvx::console
