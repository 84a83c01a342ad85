/*
 * Writes a package folder and records in `written` what went into it and what each phone should be
 * offered. WritePackageFolder checks the options, creates the folder and then sends every file
 * through one Writer, which writes it and notes its name. Each phone gets packages in two name
 * shapes that fit it and two that do not; the excluded name, a readme and a broken VPL follow once
 * for the folder. A failed write does not stop the run: it only turns the final result to false.
 */
#include "lab/packages/package_generator.h"

#include "platform/platform.h"

namespace phone_lab {
namespace {

namespace platform = rvx::platform;

// The name no package may begin with, and a designator no lab model has.
constexpr const wchar_t* kExcludedPrefix = L"QH102_19.013_001";
constexpr const wchar_t* kForeignDesignator = L"QH900";
constexpr const wchar_t* kForeignProductCode = L"0000000";

// Works on UTF-8 bytes, which is sound because the bytes of a multi-byte character never equal an
// ASCII one. Quotes stay as they are, so the result suits element content, not attribute values.
std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : platform::WideToUtf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Cuts at the last ".vpl". A name without it comes back whole, since substr then gets npos as its
// length.
std::wstring Base(const std::wstring& vplFile) { return vplFile.substr(0, vplFile.rfind(L".vpl")); }

// Pads to at least two digits: 7 gives "07", 12 gives "12" and 100 stays "100".
std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

// Keeps references to `written` and `options`, so both must outlive it. Once a write has failed,
// Ok stays false.
class Writer {
public:
    Writer(const std::wstring& folder, GeneratedFolder& written, const PackageOptions& options)
        : folder_(platform::WithTrailingSeparator(folder)), written_(written), options_(options) {}

    bool Ok() const { return ok_; }

    // A package: its VPL file naming `productCodes` and its flash files; the
    // first flash file names `version`, which a lab phone runs after a flashing.
    void Package(const std::wstring& vplFile, const std::wstring& productCode, const std::wstring& version) {
        GeneratedPackage package{vplFile, productCode, {}};
        // Numbered from 1: QH102_059A001_10.1.1.vpl gets QH102_059A001_10.1.1_01.bin as its first
        // flash file. With flashFilesPerPackage at 0 the loop is skipped, and no file carries the
        // version.
        for (int i = 1; i <= options_.flashFilesPerPackage; ++i)
            package.flashFiles.push_back(Base(vplFile) + L"_" + TwoDigits(i) + L".bin");
        for (std::size_t i = 0; i < package.flashFiles.size(); ++i) {
            const std::wstring& flash = package.flashFiles[i];
            std::string versionLine = i == 0 ? "version = " + platform::WideToUtf8(version) + "\n" : std::string();
            Write(flash, versionLine + "lab flash file " + platform::WideToUtf8(flash) + " of package " +
                             platform::WideToUtf8(vplFile) + "\n");
        }
        Write(vplFile, VplText({productCode}, package.flashFiles));
        // Moved only now, because the VPL text above still needed the list of flash files. The
        // package is recorded even when one of its writes failed.
        written_.packages.push_back(std::move(package));
    }

    void Other(const std::wstring& name, const std::string& bytes) {
        Write(name, bytes);
        written_.otherFiles.push_back(name);
    }

private:
    void Write(const std::wstring& name, const std::string& bytes) {
        if (!platform::WriteWholeFile(folder_ + name, bytes.data(), bytes.size())) ok_ = false;
    }

    std::wstring folder_;
    GeneratedFolder& written_;
    const PackageOptions& options_;
    bool ok_ = true;
};

}  // namespace

// "QH-102" becomes "QH102", while "QH-10-2" keeps its second hyphen and becomes "QH10-2". Text
// without a hyphen is returned unchanged.
std::wstring PackageDesignator(const std::wstring& typeDesignator) {
    std::wstring designator = typeDesignator;
    std::size_t hyphen = designator.find(L'-');
    if (hyphen != std::wstring::npos) designator.erase(hyphen, 1);
    return designator;
}

// Order numbers start at 1 and follow the vector, so the caller's order is the listed order. Empty
// vectors give a well-formed document with empty sections.
std::string VplText(const std::vector<std::wstring>& productCodes, const std::vector<std::wstring>& flashFiles) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VariantPackingList>\n  <Variant>\n";
    text += "    <VariantIdentification>\n";
    for (const std::wstring& code : productCodes) text += "      <ProductCode>" + Escaped(code) + "</ProductCode>\n";
    text += "    </VariantIdentification>\n    <FileList>\n";
    for (std::size_t i = 0; i < flashFiles.size(); ++i) {
        text += "      <File>\n        <Name>" + Escaped(flashFiles[i]) + "</Name>\n        <Order>" +
                std::to_string(i + 1) + "</Order>\n      </File>\n";
    }
    text += "    </FileList>\n  </Variant>\n</VariantPackingList>\n";
    return text;
}

bool WritePackageFolder(const std::wstring& folder, const std::vector<PackagePhone>& phones, GeneratedFolder& written,
                        const PackageOptions& options) {
    // Cleared before the checks, so an early false leaves an empty record and not one from a
    // previous call.
    written = {};
    if (options.versionsPerShape < 1 || options.versionsPerShape > 9 || options.flashFilesPerPackage < 0) return false;
    if (!platform::CreateDirectory(folder)) return false;
    Writer writer(folder, written, options);
    for (std::size_t p = 0; p < phones.size(); ++p) {
        const PackagePhone& phone = phones[p];
        const std::wstring td = PackageDesignator(phone.typeDesignator);
        // The phone's position, from 1, goes into its version texts and so sets the versions of
        // one phone apart from another's.
        const std::wstring number = std::to_wstring(p + 1);
        std::vector<ExpectedOffer> offers;
        for (int v = 1; v <= options.versionsPerShape; ++v) {
            // TD_CPC_VERSION: offered as VERSION.
            const std::wstring version = L"10." + number + L"." + std::to_wstring(v);
            // For a first phone QH-102 with code 059A001 and v = 2 this writes
            // QH102_059A001_10.1.2.vpl, offered as "10.1.2".
            writer.Package(td + L"_" + phone.cpc + L"_" + version + L".vpl", phone.cpc, version);
            offers.push_back({version, td});
            // TD_VERSION_SUFFIX: offered whole.
            const std::wstring versionSuffix = L"20." + number + L"." + std::to_wstring(v) + L"_PROD";
            // The same phone gets QH102_20.1.2_PROD.vpl here. The name has no product code, so
            // only the VPL content ties it to the phone.
            writer.Package(td + L"_" + versionSuffix + L".vpl", phone.cpc, versionSuffix);
            offers.push_back({versionSuffix, td});
        }
        // Loaded, but of another designator: never offered.
        writer.Package(std::wstring(kForeignDesignator) + L"_" + phone.cpc + L"_30." + number + L".vpl", phone.cpc,
                       L"30." + number);
        // The phone's designator, but another product code: never offered.
        writer.Package(td + L"_" + kForeignProductCode + L"_40." + number + L".vpl", kForeignProductCode,
                       L"40." + number);
        // Added once per phone, after all its packages, so offers[p] belongs to phones[p]. With
        // the default options a phone has four offers from six packages.
        written.offers.push_back(std::move(offers));
    }
    // The excluded name, fitting every phone it could.
    if (!phones.empty())
        writer.Package(std::wstring(kExcludedPrefix) + L"_" + phones.front().cpc + L".vpl", phones.front().cpc,
                       L"19.013");
    writer.Other(L"readme.txt", "Firmware packages of the phone lab.\n");
    // The elements are never closed, so an XML parser must reject the file although its name looks
    // like a package. It is recorded under otherFiles, which keeps it out of the package list.
    writer.Other(L"QH102_broken_1.vpl", "<VariantPackingList><Variant>");
    return writer.Ok();
}

}  // namespace phone_lab
