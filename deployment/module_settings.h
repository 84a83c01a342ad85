#pragma once
// Values a deployment may change, read once at load from service_module.cfg
// beside the module; the built-in defaults serve when the file or a key is
// absent. The keys are listed in docs/settings.md.
#include <cstdint>
#include <optional>
#include <string>

#include "deployment/password_hash.h"

namespace rvx {

struct ModuleSettings {
    static constexpr const wchar_t* kFileName = L"service_module.cfg";

    std::wstring acceptedUserName = L"VaruvAzi";
    // No hash: the accepted password is the empty one.
    std::optional<PasswordHash> acceptedPassword;
    // A hash key that was present but unreadable: no password is accepted.
    bool passwordSettingInvalid = false;
    std::uint32_t flashWaitSeconds = 600;
    // Set only when the file names them, so a test's own clock stays in force.
    std::optional<bool> debugToStderr;
    std::optional<double> clockFactor;
    // Tests only: how long (real ms) an unload waits for the listener outside
    // a host call; unset: the built-in 15 s.
    std::optional<std::uint32_t> listenerStopBoundMs;
    // The firmware package folder; unset: the common application data one.
    std::optional<std::wstring> packageFolder;
    // The file every debug line is also appended to; unset: none.
    std::optional<std::wstring> debugLogFile;

    // Reads `folder` + kFileName; defaults for whatever is missing.
    static ModuleSettings Load(const std::wstring& folder);
    // Puts the settings that belong to the platform (debug sink and log file,
    // clock) and the package folder in force.
    void Apply() const;
};

}  // namespace rvx
