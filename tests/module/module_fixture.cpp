/*
 * Gives each test a folder of its own under the temporary directory and removes the files in it
 * when the object goes. Write and CopyFromBin report a failed read or write as a test failure, so
 * a test's setup cannot fail unnoticed.
 */
#include "tests/module/module_fixture.h"

#include <atomic>

namespace rvx::moduletest {
namespace {
std::atomic<int> scratchCounter{0};

std::wstring TempRoot() {
    // Wine sets TEMP for Windows programs; Linux has TMPDIR, if anything.
    std::wstring root = platform::EnvironmentVariable(L"TEMP");
    if (root.empty()) root = platform::EnvironmentVariable(L"TMPDIR");
    if (root.empty()) root = L"/tmp";
    return platform::WithTrailingSeparator(root);
}
}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& name) {
    // The counter keeps two folders apart even when name and millisecond agree: they end in, say,
    // _0 and _1.
    path_ = TempRoot() + L"rvx_" + name + L"_" + std::to_wstring(platform::NowMs()) + L"_" +
            std::to_wstring(scratchCounter++);
    platform::CreateDirectory(path_);
    path_ = platform::WithTrailingSeparator(path_);
}

ScratchFolder::~ScratchFolder() {
    for (const auto& entry : platform::ListDirectory(path_)) platform::RemoveFile(path_ + entry.name);
}

void ScratchFolder::Write(const std::wstring& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::WriteWholeFile(File(name), bytes.data(), bytes.size()));
}

void ScratchFolder::CopyFromBin(const std::wstring& name) const {
    std::vector<char> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(platform::HostExecutableFolder() + name, bytes)) << "missing in bin/";
    ASSERT_TRUE(platform::WriteWholeFile(File(name), bytes.data(), bytes.size()));
}

}  // namespace rvx::moduletest
