// The VPL package reader over package folders the lab's generator writes.
#include "formats/vpl/vpl_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "lab/packages/package_generator.h"
#include "platform/platform.h"
#include "tests/support/file_call_faults.h"
#include "tests/support/scratch_folder.h"

namespace rvx {
namespace {

namespace platform = rvx::platform;
using platform::test::ScratchFolder;

constexpr wchar_t kNotLoaded[] = L"[ServiceModule00006]Not Load File";
constexpr wchar_t kNoFolder[] = L"[ServiceModule00006]Invalid Vpl File handle\n";
constexpr wchar_t kNoDom[] = L"[ServiceModule00006]No msxml dll";

// The bound above which a file is not taken for a VPL file (docs/packages.md).
constexpr std::size_t kMaxVplBytes = std::size_t(16) << 20;

// A VPL text without its declaration, in UTF-16 of either byte order.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes;
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}
std::string VplBody() { return phone_lab::VplText({L"C"}, {L"a.bin"}).substr(39); }

// A VPL document for code C of exactly `size` bytes (some kilobytes at
// least), filled up with comments inside its root.
std::string VplOfSize(std::size_t size) {
    const std::string close = "</VariantPackingList>\n";
    std::string text = phone_lab::VplText({L"C"}, {L"a.bin"});
    text.resize(text.size() - close.size());
    constexpr std::size_t kComment = std::size_t(1) << 20;
    while (text.size() + close.size() < size) {
        const std::size_t room = size - close.size() - text.size();
        const std::size_t comment = room >= 2 * kComment ? kComment : room;
        text += "<!--" + std::string(comment - 8, 'x') + "-->\n";
    }
    return text + close;
}

std::vector<PackageEntry> Sorted(std::vector<PackageEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const PackageEntry& a, const PackageEntry& b) {
        return a.versionText != b.versionText ? a.versionText < b.versionText : a.typeDesignator < b.typeDesignator;
    });
    return entries;
}

std::string Describe(const std::vector<PackageEntry>& entries) {
    std::string text;
    for (const PackageEntry& entry : entries)
        text +=
            "(" + platform::WideToUtf8(entry.versionText) + ", " + platform::WideToUtf8(entry.typeDesignator) + ") ";
    return text.empty() ? "nothing" : text;
}

// Each case has a common application data folder of its own, so the
// package folder (fixed once per module life, here once per case) lies in
// its scratch folder.
class VplReader : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Created());
        platform::SetCommonAppDataFolderOverride(scratch_.Path());
        folder_ = PackageFolder();
        ASSERT_EQ(folder_, ComputePackageFolder());
        ASSERT_EQ(folder_.rfind(scratch_.Path(), 0), 0u);
        ASSERT_TRUE(scratch_.MakeFolders(folder_));
    }
    void TearDown() override {
        platform::ClearCommonAppDataFolderOverride();
        ForgetPackageFolder();
    }

    void Write(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(platform::WriteWholeFile(folder_ + name, bytes.data(), bytes.size())) << platform::WideToUtf8(name);
    }
    void WriteVpl(const std::wstring& name, const std::vector<std::wstring>& codes) {
        Write(name, phone_lab::VplText(codes, {L"a.bin"}));
    }

    std::vector<PackageEntry> Find(const std::wstring& typeDesignator, const std::wstring& productCode,
                                   bool* found = nullptr) {
        xml::ComScope com;
        CVPLConfig reader;
        std::vector<PackageEntry> entries;
        bool result = reader.FindPackages(typeDesignator, productCode, entries);
        EXPECT_EQ(result, !entries.empty());
        if (found) *found = result;
        return entries;
    }

    ScratchFolder scratch_;
    std::wstring folder_;
    platform::DebugCapture debug_;
};

TEST_F(VplReader, GeneratedFolderOffersEachPhoneItsOwnPackages) {
    const std::vector<phone_lab::PackagePhone> phones = {
        {L"QH-102", L"059A001"}, {L"QH-101", L"059A002"}, {L"QH-102", L"059A003"}};
    phone_lab::GeneratedFolder written;
    ASSERT_TRUE(phone_lab::WritePackageFolder(folder_, phones, written));
    for (std::size_t p = 0; p < phones.size(); ++p) {
        std::vector<PackageEntry> expected;
        for (const auto& offer : written.offers[p]) expected.push_back({offer.versionText, offer.typeDesignator});
        std::vector<PackageEntry> found = Find(phones[p].typeDesignator, phones[p].cpc);
        EXPECT_EQ(Sorted(found), Sorted(expected)) << "phone " << p + 1 << ": " << Describe(found);
    }
    EXPECT_TRUE(Find(L"QH-104", L"059A004").empty());
    EXPECT_TRUE(debug_.Contains(kNotLoaded));  // the flash files, the text file, the broken VPL
}

TEST_F(VplReader, GeneratedPackagesListTheirFlashFilesInOrder) {
    phone_lab::GeneratedFolder written;
    ASSERT_TRUE(phone_lab::WritePackageFolder(folder_, {{L"QH-103", L"059A001"}}, written));
    ASSERT_EQ(written.packages.size(), 2u * 2u + 3u);  // two shapes twice, other designator, other code, excluded
    xml::ComScope com;
    for (const phone_lab::GeneratedPackage& package : written.packages) {
        xml::DomDocument document;
        ASSERT_EQ(xml::CreateDocument(document), xml::kS_OK);
        ASSERT_TRUE(document.load(folder_ + package.vplFile)) << platform::WideToUtf8(package.vplFile);
        xml::DomNodeList files = document.selectNodes("VariantPackingList/Variant/FileList/File");
        ASSERT_EQ(files.get_length(), 12);
        ASSERT_EQ(package.flashFiles.size(), 12u);
        for (std::int32_t i = 0; i < 12; ++i) {
            const std::wstring name = files.get_item(i).selectSingleNode("Name").get_nodeTypedValue();
            EXPECT_EQ(name, package.flashFiles[static_cast<std::size_t>(i)]);
            std::vector<char> bytes;
            ASSERT_TRUE(platform::ReadWholeFile(folder_ + name, bytes)) << platform::WideToUtf8(name);
            EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(platform::WideToUtf8(package.vplFile)),
                      std::string::npos);
        }
    }
    for (const std::wstring& other : written.otherFiles) EXPECT_TRUE(platform::FileExists(folder_ + other));
}

TEST_F(VplReader, BothNameShapes) {
    WriteVpl(L"QH102_C_V.vpl", {L"C"});
    WriteVpl(L"QH102_V_S.vpl", {L"C"});
    EXPECT_EQ(Sorted(Find(L"QH-102", L"C")), Sorted({{L"V", L"QH102"}, {L"V_S", L"QH102"}}));
}

TEST_F(VplReader, ProductCodeMatchesExactly) {
    WriteVpl(L"QH102_abc_V.vpl", {L"ABC"});
    WriteVpl(L"QH102_V_S.vpl", {L"Abc"});
    bool found = true;
    EXPECT_TRUE(Find(L"QH-102", L"abc", &found).empty());
    EXPECT_FALSE(found);
}

TEST_F(VplReader, AnyProductCodeOfAnyVariantFits) {
    Write(L"QH102_2.0.vpl",
          "<VariantPackingList><Variant><VariantIdentification><ProductCode>X1</ProductCode></VariantIdentification>"
          "</Variant><Variant><VariantIdentification><ProductCode>X2</ProductCode><ProductCode>C</ProductCode>"
          "</VariantIdentification></Variant></VariantPackingList>");
    EXPECT_EQ(Find(L"QH-102", L"C"), (std::vector<PackageEntry>{{L"2.0", L"QH102"}}));
}

TEST_F(VplReader, ExcludedNameIsNeverLoadedNorOffered) {
    WriteVpl(L"QH102_19.013_001.vpl", {L"C"});
    WriteVpl(L"QH102_19.013_001_X.vpl", {L"C"});
    Write(L"QH102_19.013_001_broken.vpl", "<not xml");
    EXPECT_TRUE(Find(L"QH-102", L"C").empty());
    EXPECT_FALSE(debug_.Contains(kNotLoaded));
}

TEST_F(VplReader, OtherDesignatorIsLoadedButNotOffered) {
    WriteVpl(L"QH101_C_V.vpl", {L"C"});
    Write(L"QH101_C_W.vpl", "<broken");
    EXPECT_TRUE(Find(L"QH-102", L"C").empty());
    EXPECT_EQ(debug_.Count(kNotLoaded), 1u);  // the load comes before the designator test
}

TEST_F(VplReader, LaterFileMergesIntoAnEarlierEntry) {
    WriteVpl(L"QH102_A_B.vpl", {L"C"});
    WriteVpl(L"QH102_X_A.vpl", {L"C"});
    // Read by name, QH102_A_B.vpl first: its entry A_B takes the tail A of the second.
    EXPECT_EQ(Find(L"QH-102", L"C"), (std::vector<PackageEntry>{{L"A", L"QH102"}}));
}

// The folder is read in one order on every system, by file name as Windows'
// own file systems list it (upper-cased, code unit by code unit), whatever
// order the system hands the names over in.
TEST_F(VplReader, OffersFollowTheFileNamesInOneOrder) {
    for (const wchar_t* version : {L"b2", L"\u00e9", L"10.1.10", L"a_3", L"z", L"B1", L"10.1.1", L"E", L"ab"})
        WriteVpl(std::wstring(L"QH103_") + version + L".vpl", {L"C"});
    std::vector<PackageEntry> expected;
    for (const wchar_t* version : {L"10.1.1", L"10.1.10", L"ab", L"a_3", L"B1", L"b2", L"E", L"z", L"\u00e9"})
        expected.push_back({version, L"QH103"});
    std::vector<PackageEntry> found = Find(L"QH-103", L"C");
    EXPECT_EQ(found, expected) << Describe(found);
}

TEST_F(VplReader, OnlyTheFirstHyphenGoes) {
    WriteVpl(L"QH10-2_C_V.vpl", {L"C"});
    WriteVpl(L"QH102_C_W.vpl", {L"C"});
    EXPECT_EQ(Find(L"QH-10-2", L"C"), (std::vector<PackageEntry>{{L"V", L"QH10-2"}}));
}

TEST_F(VplReader, NamesWithoutSecondUnderscoreOrExtension) {
    WriteVpl(L"QH102_V1.vpl", {L"C"});
    WriteVpl(L"QH102_C_V2", {L"C"});
    WriteVpl(L"QH102", {L"C"});
    EXPECT_EQ(Sorted(Find(L"QH-102", L"C")), Sorted({{L"V1", L"QH102"}, {L"V2", L"QH102"}}));
}

TEST_F(VplReader, FoldersAndOtherFilesArePassedOver) {
    ASSERT_TRUE(platform::CreateDirectory(folder_ + L"QH102_C_Dir.vpl"));
    Write(L"notes.txt", "plain text");
    Write(L"QH102_C_Empty.vpl", "");
    Write(L"QH102_C_Binary.vpl", std::string("\x00\xFF\xFE\x01", 4));
    WriteVpl(L"QH102_C_V.vpl", {L"C"});
    EXPECT_EQ(Find(L"QH-102", L"C"), (std::vector<PackageEntry>{{L"V", L"QH102"}}));
    EXPECT_EQ(debug_.Count(kNotLoaded), 3u);
}

TEST_F(VplReader, HostileFilesAreSkipped) {
    Write(L"secret.txt", "C");
    const std::string secret = platform::WideToUtf8(folder_ + L"secret.txt");
    std::string bomb = "<!DOCTYPE VariantPackingList [<!ENTITY l0 \"CCCCCCCCCC\">";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += "<Variant>";
    Write(L"QH102_C_Bomb.vpl", bomb +
                                   "]><VariantPackingList><Variant><VariantIdentification><ProductCode>&l9;"
                                   "</ProductCode></VariantIdentification></Variant></VariantPackingList>");
    Write(L"QH102_C_External.vpl",
          "<!DOCTYPE VariantPackingList [<!ENTITY e SYSTEM \"" + secret +
              "\">]><VariantPackingList><Variant><VariantIdentification><ProductCode>&e;</ProductCode>"
              "</VariantIdentification></Variant></VariantPackingList>");
    Write(L"QH102_C_Remote.vpl", "<!DOCTYPE VariantPackingList SYSTEM \"http://127.0.0.1:9/vpl.dtd\">" +
                                     phone_lab::VplText({L"C"}, {}).substr(39));
    Write(L"QH102_C_Deep.vpl", "<VariantPackingList>" + deep);
    EXPECT_EQ(Find(L"QH-102", L"C"), (std::vector<PackageEntry>{{L"Remote", L"QH102"}}));
}

TEST_F(VplReader, MissingAndEmptyFolder) {
    EXPECT_TRUE(Find(L"QH-102", L"C").empty());
    EXPECT_FALSE(debug_.Contains(kNoFolder));
    ASSERT_TRUE(platform::RemoveEmptyDirectory(folder_.substr(0, folder_.size() - 1)));
    bool found = true;
    EXPECT_TRUE(Find(L"QH-102", L"C", &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(debug_.Count(kNoFolder), 1u);
}

TEST_F(VplReader, LoadAndProductCodeTest) {
    WriteVpl(L"QH102_C_V.vpl", {L"A", L"", L"C"});
    xml::ComScope com;
    CVPLConfig reader;
    EXPECT_EQ(reader.LoadVpl(L"QH102_C_V.vpl", L"C"), 1);
    EXPECT_EQ(reader.GetFwFile(L""), 1);  // an element without text gives an empty text
    EXPECT_EQ(reader.GetFwFile(L"B"), 0);
    EXPECT_EQ(reader.LoadVpl(L"vanished.vpl", L"C"), 0);  // a file gone between the listing and the load
    EXPECT_TRUE(debug_.Contains(kNotLoaded));
    // The failed load left the document empty: no root to select from.
    try {
        reader.GetFwFile(L"C");
        ADD_FAILURE() << "no error raised";
    } catch (const xml::ComError& error) {
        EXPECT_EQ(error.hr(), xml::kE_POINTER);
    }
}

TEST_F(VplReader, WithoutTheXmlComponentNothingIsOffered) {
    WriteVpl(L"QH102_C_V.vpl", {L"C"});
    xml::ComScope com;
    const xml::ClassId missing = {0x0BADC1A5, 0x5E11, 0x4D0C, {0x9A, 0x61, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    CVPLConfig reader(missing);
    std::vector<PackageEntry> entries;
    EXPECT_FALSE(reader.FindPackages(L"QH-102", L"C", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(debug_.Count(kNoDom), 1u);
    EXPECT_EQ(reader.LoadVpl(L"QH102_C_V.vpl", L"C"), 0);
}

TEST_F(VplReader, EntriesAlreadyGivenTakePartInTheMerge) {
    WriteVpl(L"QH102_X_A.vpl", {L"C"});
    xml::ComScope com;
    CVPLConfig reader;
    std::vector<PackageEntry> entries = {{L"A_old", L"QH102"}, {L"B", L"QH102"}};
    EXPECT_TRUE(reader.FindPackages(L"QH-102", L"C", entries));
    EXPECT_EQ(entries, (std::vector<PackageEntry>{{L"A", L"QH102"}, {L"B", L"QH102"}}));
}

// The look at a file's first bytes refuses nothing a VPL document can open with.
TEST_F(VplReader, DocumentsOpeningWithAMarkOrWhiteSpaceStillLoad) {
    const std::string utf16Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    const struct {
        const wchar_t* version;
        std::string bytes;
    } cases[] = {
        {L"Utf8Mark", "\xEF\xBB\xBF" + phone_lab::VplText({L"C"}, {L"a.bin"})},
        {L"WhiteSpace", " \t\r\n" + VplBody()},
        {L"Utf16LittleEndian", "\xFF\xFE" + Utf16(utf16Declaration + VplBody(), false)},
        {L"Utf16BigEndian", "\xFE\xFF" + Utf16(utf16Declaration + VplBody(), true)},
    };
    for (const auto& c : cases) {
        Write(std::wstring(L"QH102_C_") + c.version + L".vpl", c.bytes);
        EXPECT_EQ(Find(L"QH-102", L"C"), (std::vector<PackageEntry>{{c.version, L"QH102"}}))
            << platform::WideToUtf8(c.version);
        ASSERT_TRUE(platform::RemoveFile(folder_ + L"QH102_C_" + c.version + L".vpl"));
    }
    EXPECT_FALSE(debug_.Contains(kNotLoaded));
}

// A flash image beside the packages is refused from its first bytes: it is not
// read whole, and says "Not Load File" as any file that does not load.
TEST_F(VplReader, AFlashImageIsRefusedFromItsFirstBytes) {
    std::string image(std::size_t(1) << 20, '\x5A');
    image.replace(0, 4,
                  "\x7F"
                  "ELF");
    Write(L"QH102_C_Image.bin", image);
    xml::ComScope com;
    CVPLConfig reader;
    platform::test::FileCallFaults calls;
    EXPECT_EQ(reader.LoadVpl(L"QH102_C_Image.bin", L"C"), 0);
    EXPECT_LT(calls.BytesRead(), std::size_t(64));
    EXPECT_EQ(debug_.Count(kNotLoaded), 1u);
}

// A well-formed VPL document larger than the bound is not loaded; one of
// the bound's size is.
TEST_F(VplReader, AFileLargerThanTheBoundIsNotLoaded) {
    Write(L"QH102_C_AtTheBound.vpl", VplOfSize(kMaxVplBytes));
    Write(L"QH102_C_Large.vpl", VplOfSize(kMaxVplBytes + 1));
    xml::ComScope com;
    CVPLConfig reader;
    EXPECT_EQ(reader.LoadVpl(L"QH102_C_AtTheBound.vpl", L"C"), 1);
    EXPECT_EQ(reader.LoadVpl(L"QH102_C_Large.vpl", L"C"), 0);
    EXPECT_EQ(debug_.Count(kNotLoaded), 1u);
    // The refusal leaves the document empty, as a failed load does.
    EXPECT_THROW(reader.GetFwFile(L"C"), xml::ComError);
}

// Merges chain: an entry merged once merges again under its shorter text, and
// an entry whose text has no underscore keeps taking merges.
TEST_F(VplReader, MergedEntriesMergeAgainUnderTheirNewText) {
    WriteVpl(L"QH102_1_A_B.vpl", {L"C"});  // tail A_B: both A_B_* become A_B
    WriteVpl(L"QH102_2_A.vpl", {L"C"});    // tail A: the two A_B and the given A become A
    WriteVpl(L"QH102_3_A.vpl", {L"C"});    // tail A again: merges into the entries already A
    WriteVpl(L"QH102_4_Q.vpl", {L"C"});    // tail Q: nothing to merge with, a new entry 4_Q
    WriteVpl(L"QH102_5_4.vpl", {L"C"});    // tail 4: the new entry 4_Q becomes 4
    xml::ComScope com;
    CVPLConfig reader;
    std::vector<PackageEntry> entries = {{L"A_B_C", L"QH102"}, {L"A", L"QH102"}, {L"A_B_D", L"QH102"}};
    EXPECT_TRUE(reader.FindPackages(L"QH-102", L"C", entries));
    EXPECT_EQ(entries,
              (std::vector<PackageEntry>{{L"A", L"QH102"}, {L"A", L"QH102"}, {L"A", L"QH102"}, {L"4", L"QH102"}}))
        << Describe(entries);
}

}  // namespace
}  // namespace rvx
