/*
 * Turns the host's definitions binary into text, takes the first test's name from it, maps a name
 * to one of three fixed device tests, and produces the result document. The result leaves in two
 * forms: bytes taken from the document in memory, and bytes read back from a file that exists only
 * under the lock. A document that cannot be created is reported through the return value, while
 * other XML errors pass to the caller as exceptions. Only a failed save is caught, so that the
 * next folder can be tried.
 */
#include "product_ext/manual_test.h"

#include "formats/xml/dom.h"
#include "locks/result_file_lock.h"
#include "platform/platform.h"
#include "product_ext/binary_text.h"

namespace rvx {
namespace {

// Device numbers and progress values run in different orders: the values rise as 33, 66, 100 only
// for speaker, vibra, earpiece.
constexpr DeviceTest kVibraTest = {0, L"Do you feel the phone vibrating?", L"Performing test set", 66};
constexpr DeviceTest kSpeakerTest = {1, L"Are you hearing clear voice from the speaker?", L"Performing test set", 33};
constexpr DeviceTest kEarpieceTest = {2, L"Are you hearing clear voice from the earpiece?", L"Ending test set", 100};
constexpr wchar_t kVibraName[] = L"Vibra test";
constexpr wchar_t kSpeakerName[] = L"Speaker test";

constexpr char kTestsPath[] = "/xml/test";
constexpr char kNameAttribute[] = "name";
constexpr char kDeclarationTarget[] = "xml";
constexpr char kDeclarationData[] = "version=\"1.0\" encoding=\"ISO-8859-1\"";
constexpr char kRootName[] = "xml";
constexpr char kTestName[] = "test";
constexpr char kResultName[] = "result";
constexpr wchar_t kTestCountLine[] = L"The Number of the Test Detail is : ";

// For the name "Speaker test" this builds a root "xml" holding <test name="Speaker
// test"><result>...</result></test>, after the declaration.
void BuildResultDocument(const xml::DomDocument& document, const std::wstring& name, const std::wstring& result) {
    document.appendChild(document.createProcessingInstruction(kDeclarationTarget, kDeclarationData));
    document.appendChild(document.createElement(kRootName));
    // The root can be fetched only once it has been appended; before that the document has no
    // document element.
    xml::DomElement root = document.get_documentElement();
    xml::DomElement test = document.createElement(kTestName);
    xml::DomAttribute nameAttribute = document.createAttribute(kNameAttribute);
    nameAttribute.put_value(name);
    test.setAttributeNode(nameAttribute);
    root.appendChild(test);
    xml::DomElement resultElement = document.createElement(kResultName);
    resultElement.put_text(result);
    test.appendChild(resultElement);
}

// Deletes a result file however its handling ends (a save cut short may
// have left a piece of it).
class ResultFileRemoval {
public:
    explicit ResultFileRemoval(std::wstring path) : path_(std::move(path)) {}
    ~ResultFileRemoval() { platform::RemoveFile(path_); }
    ResultFileRemoval(const ResultFileRemoval&) = delete;
    ResultFileRemoval& operator=(const ResultFileRemoval&) = delete;

private:
    std::wstring path_;
};

// Saves the document as `path`, reads it back and deletes it.
bool SaveAndTakeBack(const xml::DomDocument& document, const std::wstring& path, std::vector<char>& bytes) {
    // Declared ahead of the save so that its destructor runs after the read below has filled
    // `bytes`, and also when the save fails or an exception passes through.
    ResultFileRemoval removal(path);
    try {
        document.save(path);
    } catch (const xml::ComError&) {
        return false;
    }
    return platform::ReadWholeFile(path, bytes);
}

// The folders the result file may go to, in order; one left empty by the
// system is passed over (a bare name would land in the current directory).
std::vector<std::wstring> ResultFolders() {
    std::vector<std::wstring> folders;
    // Taken by value because the elements of a braced list are const; the copy is what can be
    // moved from.
    for (std::wstring folder : {platform::HostExecutableFolder(), platform::TemporaryFolder()})
        if (!folder.empty()) folders.push_back(std::move(folder));
    return folders;
}

}  // namespace

const DeviceTest& DeviceTestFor(const std::wstring& name) {
    if (name == kVibraName) return kVibraTest;
    if (name == kSpeakerName) return kSpeakerTest;
    return kEarpieceTest;
}

std::wstring DefinitionsText(IBinary* definitions) {
    std::wstring text = platform::AnsiToWide(BytesUpToZero(definitions));
    // For "<a></a>" followed by stray characters, only "<a></a>" stays. Text without any ">" is
    // left whole.
    std::wstring::size_type last = text.rfind(L'>');
    if (last != std::wstring::npos) text.erase(last + 1);
    return text;
}

DefinitionsRead ReadFirstTestName(const std::wstring& text, std::wstring& name) {
    xml::DomDocument document;
    if (xml::Failed(xml::CreateDocument(document))) return DefinitionsRead::NoDocument;
    document.loadXML(text);  // a text that does not parse leaves the document empty
    xml::DomNodeList tests = document.selectNodes(kTestsPath);
    std::int32_t count = tests.get_length();
    if (count <= 0) return DefinitionsRead::NoTest;
    platform::DebugLine(kTestCountLine + std::to_wstring(count));
    // Only item 0 is used, however many tests match. `name` is written from here on, so the
    // earlier returns leave the caller's value untouched.
    xml::DomAttribute attribute = tests.get_item(0).get_attributes().getNamedItem(kNameAttribute);
    name = attribute.isNull() ? std::wstring() : attribute.get_value();
    platform::DebugLine(name);
    return DefinitionsRead::Read;
}

// `documentBytes` is filled before any saving, so it is valid for NotSaved too; NoDocument changes
// neither output.
ResultWrite WriteManualTestResult(const std::wstring& name, const std::wstring& result,
                                  std::vector<char>& documentBytes, std::vector<char>& fileBytes) {
    xml::DomDocument document;
    if (xml::Failed(xml::CreateDocument(document))) return ResultWrite::NoDocument;
    BuildResultDocument(document, name, result);
    std::string text = platform::WideToAnsi(document.get_xml());
    documentBytes.assign(text.begin(), text.end());

    // Held until the function returns, because every call uses the same file name. Folder and file
    // name are joined without a separator, so a folder string has to end in one.
    ResultFileGuard guard = LockResultFiles();
    for (const std::wstring& folder : ResultFolders())
        if (SaveAndTakeBack(document, folder + kManualTestResultFile, fileBytes)) return ResultWrite::Written;
    return ResultWrite::NotSaved;
}

}  // namespace rvx
