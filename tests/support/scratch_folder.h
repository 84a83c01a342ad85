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
        std::wstring name = L"rvx-" + Utf8ToWide(test->test_suite_name()) + L"-" + Utf8ToWide(test->name()) + tag +
                            L"-" + std::to_wstring(std::random_device{}());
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
    // Creates `folder` (a path inside this one) and every folder on the way
    // to it; true when it is there.
    bool MakeFolders(const std::wstring& folder) const {
        std::wstring inside = WithTrailingSeparator(folder);
        if (inside.rfind(WithTrailingSeparator(path_), 0) != 0) return false;
        for (std::size_t at = inside.find(kPathSeparator, path_.size() + 1); at != std::wstring::npos;
             at = inside.find(kPathSeparator, at + 1))
            if (!CreateDirectory(inside.substr(0, at))) return false;
        return true;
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

// Makes `folder` the current directory for as long as it lives, then the
// test program's own folder again.
class CurrentDirectoryIn {
public:
    explicit CurrentDirectoryIn(const std::wstring& folder) : entered_(SetCurrentDirectory(folder)) {}
    ~CurrentDirectoryIn() { SetCurrentDirectory(HostExecutableFolder()); }
    CurrentDirectoryIn(const CurrentDirectoryIn&) = delete;
    CurrentDirectoryIn& operator=(const CurrentDirectoryIn&) = delete;

    bool Entered() const { return entered_; }

private:
    bool entered_;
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
