#pragma once
// CVPLConfig: finds the firmware packages in the package folder that fit a
// phone, by the product codes their VPL files name. Used on one thread only,
// the host thread of the operation that owns it.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"

namespace rvx {

// One package offered for a phone.
struct PackageEntry {
    std::wstring versionText;
    std::wstring typeDesignator;

    bool operator==(const PackageEntry& other) const {
        return versionText == other.versionText && typeDesignator == other.typeDesignator;
    }
};

class CVPLConfig {
public:
    // Initialises COM on the calling thread and creates the document; when the
    // XML component is missing the document stays null and nothing is raised.
    CVPLConfig();
    // The same with another document class (tests: a class that is not there).
    explicit CVPLConfig(const xml::ClassId& documentClass);
    virtual ~CVPLConfig();
    CVPLConfig(const CVPLConfig&) = delete;
    CVPLConfig& operator=(const CVPLConfig&) = delete;

    // 1 when PackageFolder() + fileName loads and names productCode, else 0.
    int LoadVpl(const std::wstring& fileName, const std::wstring& productCode);
    // 1 when the document already loaded names productCode, else 0.
    int GetFwFile(const std::wstring& productCode);
    // Appends the packages of PackageFolder() that fit the phone; true when
    // `entries` is not empty at the end. DOM failures raise xml::ComError.
    bool FindPackages(const std::wstring& typeDesignator, const std::wstring& productCode,
                      std::vector<PackageEntry>& entries);

    // The file name no package may start with.
    static constexpr const wchar_t* kExcludedName = L"QH102_19.013_001";

private:
    // LoadVpl with the file's size as the folder's listing gave it.
    int LoadListedVpl(const std::wstring& fileName, std::int64_t listedSize, const std::wstring& productCode);

    xml::ComScope com_;  // first in, last out: outlives every handle below
    xml::DomDocument document;
    xml::DomElement root;
    xml::DomNodeList codes;
};

}  // namespace rvx
