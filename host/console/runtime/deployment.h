#pragma once
// The console's own deployment: a scratch folder laid out as a host
// installs the module (the module and its companions from bin/, the locale
// files and pictures, the sample files, a service_module.cfg with the
// package folder and clock speed asked for), the built-in lab file and the
// generated package folder. Removed with everything in it when it goes;
// the folder is named after the process that owns it.
#include <string>

#include "host/console/runtime/installation.h"

namespace rvx::console {

struct DeploymentRequest {
    std::wstring moduleFile;       // the module to deploy; bin/'s when empty
    std::wstring labFile;          // a lab file of one's own; the built-in lab when empty
    std::wstring packageFolder;    // a package folder of one's own; generated when empty
    int speed = 1;                 // clock factor of the module and the lab
    bool debugLines = false;       // the module's debug lines on standard error (POSIX)
    std::wstring installedFolder;  // --installed: the module loaded from this installation, no lab
    std::wstring workFolder;       // --workdir: the working folder; a scratch folder when empty
    std::wstring moduleLogFile;    // the deployment's debug_log_file (--log); none when empty
};

class Deployment {
public:
    Deployment() = default;
    ~Deployment();
    Deployment(const Deployment&) = delete;
    Deployment& operator=(const Deployment&) = delete;

    // Lays the folder out and makes the lab use the lab file; false with the
    // cause in `error`.
    bool Create(const DeploymentRequest& request, std::string& error);

    const std::wstring& Folder() const { return folder_; }  // with a trailing separator
    const std::wstring& ModuleFile() const { return moduleFile_; }
    const std::wstring& SourceModuleFile() const { return sourceModule_; }  // what was deployed
    const std::wstring& LabFile() const { return labFile_; }
    const std::wstring& PackageFolder() const { return packageFolder_; }
    bool BuiltInLab() const { return builtInLab_; }
    bool Installed() const { return !installation_.folder.empty(); }
    const Installation& InstalledAt() const { return installation_; }

private:
    bool CopyFromBin(const std::wstring& name, std::string& error);
    bool CopyListedResource(const std::wstring& name, std::string& error);
    bool CopyCompanionsAndResources(std::string& error);
    bool WriteSettings(const DeploymentRequest& request, std::string& error);
    bool CreateForInstallation(const DeploymentRequest& request, std::string& error);

    std::wstring folder_;
    std::wstring moduleFile_;
    std::wstring sourceModule_;
    std::wstring labFile_;
    std::wstring packageFolder_;
    bool builtInLab_ = false;
    bool ownsFolder_ = true;
    Installation installation_;
};

// Removes the scratch folders in `temporaryFolder` of console runs whose
// process is gone; each deployment does so before it makes its own.
void RemoveScratchFoldersOfEndedRuns(const std::wstring& temporaryFolder);

// The built-in lab: two phones of models the module serves, one it does not.
std::string BuiltInLabText();

}  // namespace rvx::console
