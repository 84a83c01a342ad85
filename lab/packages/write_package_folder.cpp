// phone_lab_packages <folder> <type designator>=<product code>...
// Writes the lab's package folder for those phones and lists what each
// should be offered. Exit code 0 when every file was written, 1 otherwise,
// 2 on a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "lab/packages/package_generator.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;

// Returns the exit code, so main can print the help and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: phone_lab_packages <folder> <type designator>=<product code>...\n"
                 "example: phone_lab_packages packages QH-102=059A001 QH-101=059A002\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name, the folder and at least one phone are needed.
    if (argc < 3) return Usage();
    std::vector<phone_lab::PackagePhone> phones;
    for (int i = 2; i < argc; ++i) {
        const std::wstring phone = platform::Utf8ToWide(argv[i]);
        // Splits at the first equals sign: "A=B=C" gives the designator "A" and the product code
        // "B=C".
        const std::size_t equals = phone.find(L'=');
        // Both sides must have text. Phones are all parsed before the folder is touched, so a
        // usage error writes nothing.
        if (equals == std::wstring::npos || equals == 0 || equals + 1 == phone.size()) return Usage();
        phones.push_back({phone.substr(0, equals), phone.substr(equals + 1)});
    }
    phone_lab::GeneratedFolder written;
    const bool ok = phone_lab::WritePackageFolder(platform::Utf8ToWide(argv[1]), phones, written);
    // These are the recorded names, including files whose write failed; only the exit code and the
    // message below tell of a failure.
    std::printf("%zu packages, %zu other files in %s\n", written.packages.size(), written.otherFiles.size(), argv[1]);
    // Runs over the offers, not the phones: when the folder could not be created the record is
    // empty and no phone is listed. Otherwise both have the same order and length.
    for (std::size_t p = 0; p < written.offers.size(); ++p) {
        std::printf("%s %s:", platform::WideToUtf8(phones[p].typeDesignator).c_str(),
                    platform::WideToUtf8(phones[p].cpc).c_str());
        for (const phone_lab::ExpectedOffer& offer : written.offers[p])
            std::printf(" %s", platform::WideToUtf8(offer.versionText).c_str());
        std::printf("\n");
    }
    if (!ok) std::fprintf(stderr, "phone_lab_packages: some files could not be written\n");
    return ok ? 0 : 1;
}
