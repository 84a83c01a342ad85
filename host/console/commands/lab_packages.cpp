/*
 * Writes the package folder that the lab generates for its phones and lists what each of them
 * would be offered. The command loads the lab, points it at a lab file, asks it for the phones and
 * hands these to the package generator. Without a lab file named by the user, the built-in lab
 * text goes through a temporary file that lives as long as the command runs. Each failing step
 * ends the command with the set-up exit code and its reason on the screen and in the document.
 */
#include "host/console/commands/lab_packages.h"

#include <filesystem>
#include <random>

#include <CLI/CLI.hpp>

#include "host/console/commands/command_support.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/deployment.h"
#include "host/console/runtime/lab_control.h"
#include "host/console/runtime/lab_library.h"
#include "lab/packages/package_generator.h"
#include "platform/platform.h"

namespace rvx::console {
namespace {

struct LabPackagesOptions {
    std::string folder;
};

// The built-in lab as a file of its own while it is read; gone afterwards.
class BuiltInLabFile {
public:
    BuiltInLabFile() {
        // With an error code the call does not throw; on failure it returns an empty path, and
        // written_ then tells whether the file could be made.
        std::error_code ignored;
        // The random number keeps two consoles running at once from sharing, and deleting, one
        // file.
        path_ = platform::WithTrailingSeparator(std::filesystem::temp_directory_path(ignored).wstring()) +
                L"rvx-console-lab-" + std::to_wstring(std::random_device{}()) + L".cfg";
        std::string text = BuiltInLabText();
        written_ = platform::WriteWholeFile(path_, text.data(), text.size());
    }
    ~BuiltInLabFile() { platform::RemoveFile(path_); }
    // A copy would hold the same path, and the first of the two destroyed would remove the file
    // under the other.
    BuiltInLabFile(const BuiltInLabFile&) = delete;
    BuiltInLabFile& operator=(const BuiltInLabFile&) = delete;

    bool Written() const { return written_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    bool written_ = false;
};

// Returns the exit code so that a caller can report and leave in one statement.
int Fail(Context& context, const std::string& error) {
    context.screen.Error(error);
    context.screen.Document()["error"] = error;
    return kExitSetUp;
}

void ShowWritten(Context& context, const std::vector<phone_lab::PackagePhone>& phones,
                 const phone_lab::GeneratedFolder& written) {
    std::vector<Row> rows;
    Json offered = Json::array();
    // offers[i] belongs to phones[i], so the two lists are walked together and the shorter one
    // ends the walk.
    for (std::size_t i = 0; i < phones.size() && i < written.offers.size(); ++i) {
        std::vector<std::string> versions;
        for (const phone_lab::ExpectedOffer& offer : written.offers[i]) versions.push_back(Narrow(offer.versionText));
        rows.push_back({Narrow(phones[i].typeDesignator), Narrow(phones[i].cpc), Join(versions, ", ")});
        offered.push_back({{"type_designator", Narrow(phones[i].typeDesignator)},
                           {"cpc", Narrow(phones[i].cpc)},
                           {"offers", versions}});
    }
    context.screen.Document()["phones"] = offered;
    context.screen.Document()["packages"] = written.packages.size();
    context.screen.ShowFields({{"package files", std::to_string(written.packages.size()) + " VPL files"}});
    context.screen.ShowTable({"type designator", "product code", "offered"}, rows);
}

int LabPackagesCommand(Context& context, const LabPackagesOptions& options) {
    std::string error;
    if (!LoadLab(error)) return Fail(context, error);
    BuiltInLabFile builtIn;
    std::wstring lab = context.global.labFile.empty() ? builtIn.Path() : Wide(context.global.labFile);
    // A failed temporary file matters only when the built-in lab is the one used; with a lab file
    // named it is ignored.
    if (context.global.labFile.empty() && !builtIn.Written()) return Fail(context, "cannot write the built-in lab");
    if (!UseLabFile(lab, error)) return Fail(context, error);
    std::vector<phone_lab::PackagePhone> phones = LabPhones();
    std::wstring folder = Wide(options.folder);
    // Set before the folder is written, so the document names the folder even when writing fails.
    context.screen.Document()["folder"] = options.folder;
    context.screen.Note("the lab file " + (context.global.labFile.empty() ? std::string("(built in)") : Narrow(lab)) +
                        " defines " + std::to_string(phones.size()) + " phone(s)");
    phone_lab::GeneratedFolder written;
    if (!phone_lab::WritePackageFolder(folder, phones, written))
        return Fail(context, "cannot write the package folder " + options.folder);
    ShowWritten(context, phones, written);
    return kExitSuccess;
}

}  // namespace

Runner SetUpLabPackages(CLI::App& sub) {
    // The parser fills the options after this function has returned, so they are shared with the
    // runner and not kept on the stack.
    auto options = std::make_shared<LabPackagesOptions>();
    sub.add_option("folder", options->folder, "the package folder to write (created when missing)")
        ->required()
        ->transform(AbsolutePath);
    return Reading(options, LabPackagesCommand);
}

}  // namespace rvx::console
