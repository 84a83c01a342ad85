// The XML engine's own memory, apart from the module: builds, saves and
// releases the self test's result document the way the module does (a fresh
// COM scope and document each time, seven tests), and prints the resident
// growth per document after a warm-up. It asserts nothing; bench/README.md
// holds the measured values.
//
//   dom_growth [--brief] [--documents N] [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/xml/dom.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;
namespace xml = rvx::xml;

constexpr int kTestsPerDocument = 7;

// One self-test result document, built, saved and released.
bool OneDocument(const std::wstring& path) {
    xml::ComScope com;
    xml::DomDocument document;
    if (xml::CreateDocument(document) != xml::kS_OK) return false;
    document.appendChild(document.createProcessingInstruction("xml", "version='1.0' encoding='utf-8'"));
    document.appendChild(document.createElement("test_setting"));
    xml::DomElement root = document.get_documentElement();
    for (int i = 0; i < kTestsPerDocument; ++i) {
        xml::DomElement test = document.createElement("test");
        xml::DomAttribute name = document.createAttribute("name");
        name.put_text(L"SELF_TEST_" + std::to_wstring(i));
        test.setAttributeNode(name);
        test.put_text(L"PASS");
        root.appendChild(test);
    }
    document.save(path);
    return platform::RemoveFile(path);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int documents = 10000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--brief") {
            documents = 200;
            runs = 1;
        } else if (arg == "--documents" && i + 1 < argc) {
            documents = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    const std::wstring path = platform::WithTrailingSeparator(std::filesystem::temp_directory_path().wstring()) +
                              L"rvx-dom-growth-" + std::to_wstring(std::random_device{}()) + L".xml";
    try {
        for (int i = 0; i < documents / 10; ++i) OneDocument(path);  // warm up
        std::vector<double> perDocument;
        for (int run = 0; run < runs; ++run) {
            std::size_t before = platform::ResidentBytes();
            for (int i = 0; i < documents; ++i) OneDocument(path);
            std::size_t after = platform::ResidentBytes();
            perDocument.push_back((static_cast<double>(after) - static_cast<double>(before)) / documents);
        }
        std::printf("value %-58s %9.1f B  (runs:",
                    ("resident growth per self-test document, " + std::to_string(documents) + " documents").c_str(),
                    Median(perDocument));
        for (double v : perDocument) std::printf(" %.1f", v);
        std::printf(")\n");
    } catch (const xml::ComError& error) {
        std::printf("the XML engine failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
