#pragma once
// The lab's firmware package folder: VPL files and flash files for given lab
// phones, laid out as a deployment's package folder would be, with the
// files a reader must pass over. Tests and the service console use it; the
// module never links it. The layout is described in docs/phone-lab.md.
#include <string>
#include <vector>

namespace phone_lab {

// The identity of a phone the packages are for, as its data link reports it.
struct PackagePhone {
    std::wstring typeDesignator;  // "QH-102"
    std::wstring cpc;             // product code, "059A001"
};

struct GeneratedPackage {
    std::wstring vplFile;                  // file name in the folder
    std::wstring productCode;              // what its ProductCode elements name
    std::vector<std::wstring> flashFiles;  // file names in the folder, in listed order
};

// What the reader should offer one phone: (versionText, typeDesignator).
struct ExpectedOffer {
    std::wstring versionText;
    std::wstring typeDesignator;
};

struct GeneratedFolder {
    std::vector<GeneratedPackage> packages;  // every VPL file written
    std::vector<std::wstring> otherFiles;    // files that are not packages
    // Per phone, in the order given: the offers of its fitting packages.
    std::vector<std::vector<ExpectedOffer>> offers;
};

struct PackageOptions {
    int versionsPerShape = 2;  // packages per name shape and phone (1 to 9)
    int flashFilesPerPackage = 12;
};

// Package name part of a type designator: its first hyphen removed.
std::wstring PackageDesignator(const std::wstring& typeDesignator);

// Writes the folder (created when missing; existing files of the same names
// are replaced). False when a file cannot be written.
bool WritePackageFolder(const std::wstring& folder, const std::vector<PackagePhone>& phones, GeneratedFolder& written,
                        const PackageOptions& options = {});

// One VPL document naming `productCodes` and listing `flashFiles`, UTF-8.
std::string VplText(const std::vector<std::wstring>& productCodes, const std::vector<std::wstring>& flashFiles);

}  // namespace phone_lab
