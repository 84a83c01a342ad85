/*
 * Holds the fixed list of self tests and derives each test's names and progress from its index,
 * then turns a finished run into the bytes of the result document. WriteSelfTestResult builds the
 * document in memory first and takes the module-wide lock only for the file work. Under the lock
 * the file is saved, read back and deleted. The fixed file name is shared by every caller, which
 * is why those three steps must not interleave with another run.
 */
#include "product/rules/self_test.h"

#include <cwctype>

#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"
#include "locks/result_file_lock.h"
#include "platform/platform.h"

namespace rvx {
namespace {

// The position is the test's index. A shorter run leaves tests off the end, so SELF_TEST_EMMC must
// stay last for the six-test models.
constexpr const wchar_t* kSelfTestKeys[kSelfTestCount] = {
    L"SELF_TEST_START",  L"SELF_TEST_LCD",    L"SELF_TEST_LCD_BACKLIGHT", L"SELF_TEST_KEYPAD_BACKLIGHT",
    L"SELF_TEST_CAMERA", L"SELF_TEST_SDCARD", L"SELF_TEST_EMMC",
};
constexpr std::size_t kKeyPrefixLength = 10;  // "SELF_TEST_"
constexpr const wchar_t* kShortRunDesignators[] = {L"QH-101", L"QH-102"};

constexpr char kDeclarationTarget[] = "xml";
constexpr char kDeclarationData[] = "version='1.0' encoding='utf-8'";
constexpr char kRootName[] = "test_setting";
constexpr char kTestName[] = "test";
constexpr char kNameAttribute[] = "name";

// Builds the document for the tests that were run into `document`.
void BuildDocument(xml::DomDocument& document, const std::vector<SelfTestEntry>& run) {
    document.appendChild(document.createProcessingInstruction(kDeclarationTarget, kDeclarationData));
    document.appendChild(document.createElement(kRootName));
    xml::DomElement root = document.get_documentElement();
    for (const SelfTestEntry& entry : run) {
        // An empty result marks where the run stopped, so this entry and all after it are left out
        // of the document.
        if (entry.result.empty()) break;
        xml::DomElement test = document.createElement(kTestName);
        xml::DomAttribute name = document.createAttribute(kNameAttribute);
        name.put_text(SelfTestKey(entry.index));
        test.setAttributeNode(name);
        test.put_text(entry.result);
        root.appendChild(test);
    }
}

// Deletes the result file however its handling ends (a save cut short may
// have left a piece of it).
class ResultFileRemoval {
public:
    // Declaring the deleted copy constructor suppresses the implicit default one, so it has to be
    // asked for.
    ResultFileRemoval() = default;
    ~ResultFileRemoval() { platform::RemoveFile(kSelfTestResultFile); }
    ResultFileRemoval(const ResultFileRemoval&) = delete;
    ResultFileRemoval& operator=(const ResultFileRemoval&) = delete;
};

// Saves, reads back and deletes the result file; the caller holds the lock.
bool SaveAndTakeBack(const xml::DomDocument& document, std::vector<char>& bytes) {
    // Created before the save so that a failed save is cleaned up too. On success the return
    // expression reads the file before this destructor deletes it.
    ResultFileRemoval removal;
    try {
        document.save(kSelfTestResultFile);
    } catch (const xml::ComError&) {
        return false;
    }
    return platform::ReadWholeFile(kSelfTestResultFile, bytes);
}

}  // namespace

// An index outside 0 to 6 gives an empty text rather than null, which SelfTestShortName then turns
// into an empty name.
const wchar_t* SelfTestKey(int index) { return index >= 0 && index < kSelfTestCount ? kSelfTestKeys[index] : L""; }

std::wstring SelfTestShortName(int index) {
    std::wstring key = SelfTestKey(index);
    std::wstring name = key.size() > kKeyPrefixLength ? key.substr(kKeyPrefixLength) : std::wstring();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    return name;
}

int SelfTestCountFor(const std::wstring& typeDesignator) {
    for (const wchar_t* designator : kShortRunDesignators)
        if (typeDesignator == designator) return kShortSelfTestCount;
    return kSelfTestCount;
}

int SelfTestPercent(int index, int count) {
    // A count of 1 would divide by zero below, so a single test reports completion at once.
    if (count <= 1) return 100;
    // With seven tests, index 1 gives 100 / 6 = 16.67, cut to 16, and index 6 gives 100.
    return static_cast<int>(static_cast<double>(index) * 100.0 / static_cast<double>(count - 1));
}

bool WriteSelfTestResult(const std::vector<SelfTestEntry>& run, std::vector<char>& bytes) {
    xml::ComScope com;  // before the document, so it outlives every handle
    xml::DomDocument document;
    if (xml::Failed(xml::CreateDocument(document))) return false;
    try {
        BuildDocument(document, run);
    } catch (const xml::ComError&) {
        return false;
    }
    // The guard is held until after SaveAndTakeBack returns, so the deletion at its end also
    // happens under the lock.
    ResultFileGuard guard = LockResultFiles();
    return SaveAndTakeBack(document, bytes);
}

}  // namespace rvx
