// libFuzzer target: any bytes, read as a configuration file, give a table
// whose entries hold the reader's invariants and answer their own lookups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "formats/config_file.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;

struct Syntax {
    const wchar_t* separator;
    const wchar_t* comment;
    const wchar_t* endMarker;
};

// The first input byte picks one; the locale files' syntax is the common case.
constexpr Syntax kSyntaxes[] = {
    {L"=", L"#", L"EndConfigFile"}, {L"=", L"#", L""}, {L":=", L"//", L"END"}, {L"", L"", L""},
    {L"\u00E9", L"\u00FF", L"\n"},
};

// The input goes through a real file, as the reader only reads files. The
// name is random per process so parallel fuzzing jobs do not collide; the
// file goes when the process ends normally.
class InputFile {
public:
    InputFile() {
        std::wstring folder = platform::EnvironmentVariable(L"TMPDIR");
        if (folder.empty()) folder = platform::CurrentDirectory();
        path_ = platform::WithTrailingSeparator(folder) + L"config_file_fuzz." +
                std::to_wstring(std::random_device{}()) + L".cfg";
        pathUtf8_ = platform::WideToUtf8(path_);
    }
    ~InputFile() { platform::RemoveFile(path_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Write(const std::uint8_t* data, std::size_t size) const { return platform::WriteWholeFile(path_, data, size); }
    const std::string& PathUtf8() const { return pathUtf8_; }

private:
    std::wstring path_;
    std::string pathUtf8_;
};

bool Trimmed(const std::wstring& text) {
    const std::wstring whitespace = rvx::ConfigFile::kWhitespace;
    return text.empty() ||
           (whitespace.find(text.front()) == std::wstring::npos && whitespace.find(text.back()) == std::wstring::npos);
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return !part.empty() && text.find(part) != std::wstring::npos;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckTable(const rvx::ConfigFile& config) {
    for (const auto& [key, value] : config.Entries()) {
        Check(Trimmed(key) && Trimmed(value));
        Check(!Contains(key, config.Separator()) && !Contains(key, L"\n"));
        Check(!Contains(key, config.Comment()) && !Contains(value, config.Comment()));
        Check(!Contains(value, config.EndMarker()) || config.EndMarker() == L"\n");
        Check(config.Read(key) == value && config.GetOrKey(key) == value);
    }
    const std::wstring absent = L"\x1F absent key \x1F";
    Check(config.Entries().count(absent) != 0 || config.GetOrKey(absent) == absent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Syntax& syntax = kSyntaxes[data[0] % (sizeof kSyntaxes / sizeof kSyntaxes[0])];
    static const InputFile input;
    if (!input.Write(data + 1, size - 1)) return 0;
    try {
        rvx::ConfigFile config(input.PathUtf8(), syntax.separator, syntax.comment, syntax.endMarker);
        CheckTable(config);
        rvx::ConfigFile copy;
        copy = config;
        Check(copy.Entries() == config.Entries());
    } catch (const rvx::ConfigFile::file_not_found&) {
        // The file was just written; only a full disk or a racing cleanup gets here.
    }
    return 0;
}
