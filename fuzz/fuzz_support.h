#pragma once
// What the fuzz targets share: the property check, a scratch folder of the
// process's own, and texts drawn from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/platform.h"

namespace rvx::fuzz {

// A broken property aborts, so libFuzzer keeps the input as a crash.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// A new folder under $TMPDIR (else the current one), random per process so
// parallel fuzzing jobs never share one; ends with a separator.
inline std::wstring MakeScratchFolder(const std::wstring& prefix) {
    std::wstring base = platform::EnvironmentVariable(L"TMPDIR");
    if (base.empty()) base = platform::CurrentDirectory();
    std::wstring folder =
        platform::WithTrailingSeparator(base) + prefix + L"." + std::to_wstring(std::random_device{}());
    platform::CreateDirectory(folder);
    return platform::WithTrailingSeparator(folder);
}

// A text of the input, read as UTF-8, of at most `maxBytes` bytes.
inline std::wstring ConsumeText(FuzzedDataProvider& input, std::size_t maxBytes) {
    return platform::Utf8ToWide(input.ConsumeRandomLengthString(maxBytes));
}

// The same without zero characters: a text that came from a file name or a
// companion's zero-terminated buffer cannot hold one.
inline std::wstring ConsumeTextWithoutZeros(FuzzedDataProvider& input, std::size_t maxBytes) {
    std::wstring text = ConsumeText(input, maxBytes);
    std::wstring kept;
    for (wchar_t c : text)
        if (c != L'\0') kept += c;
    return kept;
}

}  // namespace rvx::fuzz
