// libFuzzer target: any bytes as the one VPL file of a package folder. The
// reader's verdicts agree: FindPackages offers the file exactly when LoadVpl
// accepts it, and GetFwFile repeats LoadVpl's answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "formats/vpl/vpl_config.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;

constexpr const wchar_t* kFileName = L"QH102_C_V.vpl";
// The first input byte picks the phone's product code.
const std::wstring kProductCodes[] = {L"C", L"059A001", L"", L"c"};

void Check(bool condition) {
    if (!condition) std::abort();
}

// A package folder of this process's own under the temporary folder.
const std::wstring& Folder() {
    static const std::wstring folder = [] {
        std::wstring base = platform::EnvironmentVariable(L"TMPDIR");
        if (base.empty()) base = platform::CurrentDirectory();
        std::wstring root =
            platform::WithTrailingSeparator(base) + L"vpl_fuzz." + std::to_wstring(std::random_device{}());
        platform::SetCommonAppDataFolderOverride(root);
        std::wstring packages = rvx::PackageFolder();
        for (std::size_t at = packages.find(platform::kPathSeparator, root.size()); at != std::wstring::npos;
             at = packages.find(platform::kPathSeparator, at + 1))
            platform::CreateDirectory(packages.substr(0, at));
        return packages;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::wstring& productCode = kProductCodes[data[0] % (sizeof kProductCodes / sizeof kProductCodes[0])];
    if (!platform::WriteWholeFile(Folder() + kFileName, data + 1, size - 1)) return 0;
    rvx::CVPLConfig reader;
    try {
        const int fits = reader.LoadVpl(kFileName, productCode);
        Check(fits == 0 || fits == 1);
        if (fits == 1) Check(reader.GetFwFile(productCode) == 1);
        std::vector<rvx::PackageEntry> entries;
        const bool offered = reader.FindPackages(L"QH-102", productCode, entries);
        Check(offered == (fits == 1));
        if (offered) {
            Check(entries.size() == 1 && entries[0].typeDesignator == L"QH102");
            Check(entries[0].versionText == (productCode == L"C" ? L"V" : L"C_V"));
        }
    } catch (const rvx::xml::ComError&) {
        // A DOM failure is the reader's caller's to handle.
    }
    return 0;
}
