#pragma once
// A fresh folder of this test case's own under the system's temporary
// folder, removed with everything in it when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"

namespace rvx::platform::test {

class ScratchFolder {
public:
    ScratchFolder() : ScratchFolder(L"") {}
    // `tag` tells several folders of one test apart.
    explicit ScratchFolder(const std::wstring& tag) {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::wstring name = L"rvx-" + Utf8ToWide(test->test_suite_name()) + L"-" + Utf8ToWide(test->name()) +
                            tag + L"-" + std::to_wstring(std::random_device{}());
        for (wchar_t& c : name)
            if (c == L'/') c = L'_';  // parameterised test names
        path_ = WithTrailingSeparator(std::filesystem::temp_directory_path().wstring()) + name;
        created_ = CreateDirectory(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Created() const { return created_; }
    // The folder, without a trailing separator.
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return WithTrailingSeparator(path_) + name; }

    // Writes `bytes` as the file `name` in this folder.
    void Write(const std::wstring& name, const std::string& bytes) const {
        ASSERT_TRUE(WriteWholeFile(*this / name, bytes.data(), bytes.size())) << WideToUtf8(name);
    }
    // Copies the file `name` of the test program's own folder (bin/) here.
    void CopyFromBin(const std::wstring& name) const {
        std::vector<char> bytes;
        ASSERT_TRUE(ReadWholeFile(HostExecutableFolder() + name, bytes)) << WideToUtf8(name) << " missing in bin/";
        ASSERT_TRUE(WriteWholeFile(*this / name, bytes.data(), bytes.size()));
    }

private:
    std::wstring path_;
    bool created_ = false;
};

// Writes `bytes` to `path` as given; true when every byte got there.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size(), FileMode::Write);
}

inline std::string ReadBytes(const std::wstring& path) {
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace rvx::platform::test
