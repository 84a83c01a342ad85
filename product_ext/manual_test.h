#pragma once
// The manual hardware test's rules: the definitions text the host hands
// back, which device test a name selects, and the result file.
#include <string>
#include <vector>

#include "rvx/values.h"

namespace rvx {

constexpr wchar_t kManualTestDefinitionsFile[] = L"ManualTestDefinitions.xml";
constexpr wchar_t kManualTestResultFile[] = L"ManualTestResult.xml";

// One output device test of the phone, chosen by the definition's name.
struct DeviceTest {
    int number;               // GetHardwareTest's device number
    const wchar_t* question;  // put to the user after the phone drove the device
    const wchar_t* progressText;
    int progressValue;  // reported after the phone call
};

// "Vibra test" and "Speaker test" (exact, case-sensitive); the earpiece
// test for any other name.
const DeviceTest& DeviceTestFor(const std::wstring& name);

// The definitions' bytes (up to their size or first zero byte) in the ANSI
// code page, cut after the last ">"; empty for a null binary.
std::wstring DefinitionsText(IBinary* definitions);

enum class DefinitionsRead {
    Read,        // `name` holds the first test's name
    NoDocument,  // no document could be created
    NoTest,      // no "/xml/test", or not XML at all
};

// The "name" of the first "/xml/test" in `text` (empty when it has none);
// the caller holds COM for the operation. Raises the XML layer's ComError.
DefinitionsRead ReadFirstTestName(const std::wstring& text, std::wstring& name);

enum class ResultWrite {
    Written,     // the saved file's bytes are in `fileBytes`
    NoDocument,  // no document could be created
    NotSaved,    // neither beside the host nor in the temporary folder
};

// Builds the result document for test `name` with its result text, gives
// its text in the ANSI code page (`documentBytes`), then saves it as
// "ManualTestResult.xml" beside the host executable, or in the system's
// temporary folder when it cannot be saved there, reads the file back into
// `fileBytes` and deletes it; all file handling under the module-wide result
// file lock, and no file left behind on any path. The caller holds COM.
// Raises the XML layer's ComError from building the document.
ResultWrite WriteManualTestResult(const std::wstring& name, const std::wstring& result,
                                  std::vector<char>& documentBytes, std::vector<char>& fileBytes);

}  // namespace rvx
