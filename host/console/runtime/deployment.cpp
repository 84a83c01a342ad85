#include "host/console/runtime/deployment.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "host/console/runtime/lab_control.h"
#include "host/console/runtime/lab_library.h"
#include "lab/packages/package_generator.h"
#include "platform/platform.h"
#include "rvx/exports.h"

namespace rvx::console {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kSettingsFile[] = L"service_module.cfg";
constexpr wchar_t kLabFile[] = L"phone_lab.cfg";
constexpr wchar_t kPackagesFolder[] = L"packages";
// Bare library names; SharedLibrary::FileName turns each into the file name used for copying.
constexpr const wchar_t* kCompanions[] = {L"PhoneLab", L"PhoneAdapter", L"PhoneScan", L"PortMapping", L"UsbFlasher"};
// What a deployment holds beside the module: locale files, model pictures,
// the definition and settings sample files.
// The settings files the module's settings operations hand over from the
// current folder: the console's own samples.
constexpr const wchar_t* kConsoleSamples[] = {L"SettingsDefinitions.xml", L"SettingsDefaultValues.xml"};
constexpr const wchar_t* kResourcePatterns[] = {L"locales.*", L"*.png", L"*.jpg", L"*.xml"};

std::string Shown(const std::wstring& path) { return platform::WideToUtf8(path); }

bool CopyFile(const std::wstring& from, const std::wstring& to, std::string& error) {
    // The whole file passes through memory, and `error` names the side that failed, reading or
    // writing.
    std::vector<char> bytes;
    if (!platform::ReadWholeFile(from, bytes)) {
        error = "cannot read " + Shown(from);
        return false;
    }
    if (!platform::WriteWholeFile(to, bytes.data(), bytes.size())) {
        error = "cannot write " + Shown(to);
        return false;
    }
    return true;
}

// A scratch folder is named after the run that owns it,
// rvx-console-<process id>-<ending>: a later run removes it when that
// process is gone (a second Ctrl-C exits without unloading, and Windows
// cannot delete a loaded module).
constexpr wchar_t kScratchPrefix[] = L"rvx-console-";

// Process 4242 gives "rvx-console-4242-". ScratchOwner relies on the closing hyphen to know that
// the number is complete, so the two must change together.
std::wstring ScratchPrefixOf(std::uint32_t processId) { return kScratchPrefix + std::to_wstring(processId) + L"-"; }

// The owner's id in a scratch folder's name; nothing for a name not made so.
std::optional<std::uint32_t> ScratchOwner(const std::wstring& name) {
    // The name must begin with the prefix, as the caller's listing pattern sees to; substr throws
    // on a name shorter than that.
    std::wstring rest = name.substr(std::wcslen(kScratchPrefix));
    std::size_t digits = 0;
    while (digits < rest.size() && std::iswdigit(rest[digits])) ++digits;
    // Ten digits are enough for the largest 32-bit id, 4294967295, and few enough that stoull
    // below cannot overflow.
    constexpr std::size_t kMostDigits = 10;
    // "4242-ab" passes with four digits; "4242" without a hyphen and "-ab" without digits do not,
    // so such folders are left alone.
    if (digits == 0 || digits > kMostDigits || digits >= rest.size() || rest[digits] != L'-') return std::nullopt;
    unsigned long long id = std::stoull(rest.substr(0, digits));
    if (id > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

std::wstring Absolute(const std::wstring& path) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(fs::path(path), ignored);
    // When the path cannot be made absolute the result is empty, and the path is used as it was
    // given.
    return absolute.empty() ? path : absolute.wstring();
}

bool IsFolder(const std::wstring& path) {
    std::error_code ignored;
    // With the error code a failed lookup counts as "not a folder" instead of throwing.
    return fs::is_directory(fs::path(path), ignored);
}

}  // namespace

void RemoveScratchFoldersOfEndedRuns(const std::wstring& temporaryFolder) {
    for (const auto& entry : platform::ListDirectory(temporaryFolder, std::wstring(kScratchPrefix) + L"*")) {
        if (!entry.isDirectory) continue;
        std::optional<std::uint32_t> owner = ScratchOwner(entry.name);
        // This process's own id is skipped because another Deployment in it may still be using its
        // folder. A folder whose id now belongs to some other running process also stays, until a
        // run finds that process ended.
        if (!owner || *owner == platform::CurrentProcessId() || platform::ProcessIsRunning(*owner)) continue;
        std::error_code ignored;
        // Removal is best effort: what cannot be deleted now stays for a later run and does not
        // stop this one.
        fs::remove_all(fs::path(platform::WithTrailingSeparator(temporaryFolder) + entry.name), ignored);
    }
}

std::string BuiltInLabText() {
    return "# The service console's built-in lab: two phones of models the module\n"
           "# serves and one it does not, all plugged in. Short flashing runs.\n"
           "[phone 1]\n"
           "model = Orvel M10(QH-101)\n"
           "sw_version = 10.1.1\n"
           "restart_ms = 1000\n"
           "flash_appear_ms = 2000\n"
           "flash_status_ms = 100\n"
           "\n"
           "[phone 2]\n"
           "model = C21-1(QH-103)\n"
           "sw_version = 10.2.1\n"
           "restart_ms = 1000\n"
           "flash_appear_ms = 2000\n"
           "flash_status_ms = 100\n"
           "\n"
           "[phone 3]\n"
           "model = Orvel Z1(QH-900)\n";
}

Deployment::~Deployment() {
    // folder_ is empty until a folder exists, so a Create that failed early has nothing to remove.
    // A folder given as workFolder belongs to the caller and is kept.
    if (folder_.empty() || !ownsFolder_) return;
    std::error_code ignored;
    fs::remove_all(fs::path(folder_), ignored);
}

bool Deployment::CopyFromBin(const std::wstring& name, std::string& error) {
    // Both folders are joined to the name directly, so folder_ must already end with a separator.
    return CopyFile(platform::HostExecutableFolder() + name, folder_ + name, error);
}

// A file its pattern listed that is gone by the time it is copied (a result
// file another program beside the console wrote and took back) is no resource.
bool Deployment::CopyListedResource(const std::wstring& name, std::string& error) {
    if (CopyFromBin(name, error)) return true;
    if (platform::FileExists(platform::HostExecutableFolder() + name)) return false;
    error.clear();
    return true;
}

bool Deployment::CopyCompanionsAndResources(std::string& error) {
    for (const wchar_t* companion : kCompanions)
        if (!CopyFromBin(platform::SharedLibrary::FileName(companion), error)) return false;
    for (const wchar_t* pattern : kResourcePatterns)
        for (const auto& entry : platform::ListDirectory(platform::HostExecutableFolder(), pattern))
            if (!entry.isDirectory && !CopyListedResource(entry.name, error)) return false;
    return true;
}

bool Deployment::WriteSettings(const DeploymentRequest& request, std::string& error) {
    // packageFolder_ must be final by now, since its value goes into the file as it stands.
    std::string settings = "# Written by rvx-console for this run.\npackage_folder = " + Shown(packageFolder_) + "\n";
    // A factor of 1 is left out; the console's own reader in installation.cpp also takes a missing
    // factor as 1.
    if (request.speed != 1) settings += "test_clock_factor = " + std::to_string(request.speed) + "\n";
    if (request.debugLines) settings += "debug_to_stderr = 1\n";
    if (!request.moduleLogFile.empty()) settings += "debug_log_file = " + Shown(request.moduleLogFile) + "\n";
    if (!platform::WriteWholeFile(folder_ + kSettingsFile, settings.data(), settings.size())) {
        error = "cannot write " + Shown(folder_ + kSettingsFile);
        return false;
    }
    return true;
}

namespace {

// A scratch folder of this run's own, made in one step and private; the
// scratch folders of ended runs are removed first.
std::wstring NewScratchFolder(std::string& error) {
    std::wstring temporary = platform::TemporaryFolder();
    if (temporary.empty()) {
        error = "the system names no temporary folder for the deployment";
        return {};
    }
    // Cleaning up comes before creating, and its failures are not reported, so leftovers alone do
    // not make this function fail.
    RemoveScratchFoldersOfEndedRuns(temporary);
    std::wstring scratch = platform::CreateUniqueFolder(temporary, ScratchPrefixOf(platform::CurrentProcessId()));
    if (scratch.empty()) error = "cannot create a deployment folder in " + Shown(temporary);
    return scratch;
}

}  // namespace

bool Deployment::Create(const DeploymentRequest& request, std::string& error) {
    // An installed folder takes precedence: the module, lab and package paths and the speed in the
    // request are not looked at on that route.
    if (!request.installedFolder.empty()) return CreateForInstallation(request, error);
    sourceModule_ =
        request.moduleFile.empty() ? platform::HostExecutableFolder() + kModuleFileName : Absolute(request.moduleFile);
    const std::wstring& sourceModule = sourceModule_;
    // The module and package paths are checked before the scratch folder is made, so a mistyped
    // path leaves nothing behind.
    if (!platform::FileExists(sourceModule)) {
        error = "module not found: " + Shown(sourceModule);
        return false;
    }
    if (!request.packageFolder.empty() && !IsFolder(request.packageFolder)) {
        error = "package folder not found: " + Shown(request.packageFolder);
        return false;
    }
    std::wstring scratch = NewScratchFolder(error);
    if (scratch.empty()) return false;
    // From here on the destructor knows the folder, so the error returns below need no cleanup of
    // their own.
    folder_ = platform::WithTrailingSeparator(scratch);
    // The copy gets the standard module name whatever the source file is called; SourceModuleFile
    // still tells where it came from.
    moduleFile_ = folder_ + kModuleFileName;
    if (!CopyFile(sourceModule, moduleFile_, error) || !CopyCompanionsAndResources(error)) return false;

    builtInLab_ = request.labFile.empty();
    // A lab file of the caller's is used where it lies and not copied, so its path is made
    // absolute.
    labFile_ = builtInLab_ ? folder_ + kLabFile : Absolute(request.labFile);
    if (builtInLab_) {
        std::string lab = BuiltInLabText();
        if (!platform::WriteWholeFile(labFile_, lab.data(), lab.size())) {
            error = "cannot write " + Shown(labFile_);
            return false;
        }
    }
    // The lab takes its file before LabPhones is asked for the phones that the generated packages
    // are made for.
    if (!LoadLab(error) || !UseLabFile(labFile_, error)) return false;
    // The same speed goes into the settings file as test_clock_factor, so that lab and module run
    // at one pace.
    SetLabClock(request.speed);

    packageFolder_ = request.packageFolder.empty() ? folder_ + kPackagesFolder : Absolute(request.packageFolder);
    // Packages are generated only when the caller named no folder; an existing one is used in
    // place and nothing is written to it here.
    if (request.packageFolder.empty()) {
        phone_lab::GeneratedFolder written;
        if (!phone_lab::WritePackageFolder(packageFolder_, LabPhones(), written)) {
            error = "cannot write the package folder " + Shown(packageFolder_);
            return false;
        }
    }
    return WriteSettings(request, error);
}

// Nothing is copied into the installation and nothing of the lab is loaded:
// the module is loaded where it was installed, the working folder is one of
// the console's own with the console's sample settings files.
bool Deployment::CreateForInstallation(const DeploymentRequest& request, std::string& error) {
    // installation_ is filled only on success, so Installed() stays false after a failed
    // inspection.
    if (!InspectInstallation(Absolute(request.installedFolder), installation_, error)) return false;
    sourceModule_ = installation_.moduleFile;
    moduleFile_ = installation_.moduleFile;
    if (!request.workFolder.empty()) {
        if (!IsFolder(request.workFolder)) {
            error = "working folder not found: " + Shown(request.workFolder);
            return false;
        }
        // Cleared before folder_ is set, so there is no moment at which the destructor would
        // delete the caller's folder. The sample files are not copied into it either.
        ownsFolder_ = false;
        folder_ = platform::WithTrailingSeparator(Absolute(request.workFolder));
        return true;
    }
    std::wstring scratch = NewScratchFolder(error);
    if (scratch.empty()) return false;
    folder_ = platform::WithTrailingSeparator(scratch);
    // No settings file is written here; the installation's own is the one InspectInstallation
    // reads.
    for (const wchar_t* sample : kConsoleSamples)
        if (!CopyFromBin(sample, error)) return false;
    return true;
}

}  // namespace rvx::console
