#include "formats/vpl/package_folder.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace rvx {
namespace {

namespace platform = rvx::platform;

#if defined(_WIN32)
const std::wstring kSuffix = L"\\Orvel\\Orvel Service Verez\\TPLS\\";
#else
const std::wstring kSuffix = L"/Orvel/Orvel Service Verez/TPLS/";
#endif

class PackageFolderTest : public testing::Test {
protected:
    void TearDown() override {
        platform::ClearCommonAppDataFolderOverride();
        SetConfiguredPackageFolder(L"");
        ForgetPackageFolder();
    }
};

TEST_F(PackageFolderTest, CommonApplicationDataFolderAndTheSuffix) {
    const std::wstring system = platform::CommonAppDataFolder();
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(ComputePackageFolder(), system + kSuffix);
#if defined(_WIN32)
    EXPECT_EQ(system, L"C:\\ProgramData");  // Wine's prefix
#endif
    platform::SetCommonAppDataFolderOverride(L"D:" + std::wstring(1, platform::kPathSeparator) + L"shared");
    EXPECT_EQ(ComputePackageFolder(), L"D:" + std::wstring(1, platform::kPathSeparator) + L"shared" + kSuffix);
}

TEST_F(PackageFolderTest, FallbackWhenTheSystemGivesNoFolder) {
    platform::SetCommonAppDataFolderOverride(L"");
#if defined(_WIN32)
    EXPECT_EQ(ComputePackageFolder(), L"C:\\Documents and Settings\\All Users\\Application Data" + kSuffix);
#else
    EXPECT_EQ(ComputePackageFolder(), L"/var/lib" + kSuffix);
#endif
}

TEST_F(PackageFolderTest, ConfiguredFolderComesFirst) {
    SetConfiguredPackageFolder(L"packages");
    // A configured folder gets a closing separator but not the suffix.
    EXPECT_EQ(ComputePackageFolder(), L"packages" + std::wstring(1, platform::kPathSeparator));
    SetConfiguredPackageFolder(L"");
    EXPECT_EQ(ComputePackageFolder(), platform::CommonAppDataFolder() + kSuffix);
}

TEST_F(PackageFolderTest, ComputedOnceAndKept) {
    platform::SetCommonAppDataFolderOverride(L"first");
    // PackageFolder must not have been called earlier in this process: a value kept from another
    // test would not start with "first".
    const std::wstring first = PackageFolder();
    EXPECT_EQ(first, L"first" + kSuffix);
    platform::SetCommonAppDataFolderOverride(L"second");
    SetConfiguredPackageFolder(L"third");
    EXPECT_EQ(PackageFolder(), first);
    EXPECT_EQ(&PackageFolder(), &PackageFolder());
}

// What the cases of one process use to start from a new module life.
TEST_F(PackageFolderTest, ForgottenFolderIsComputedAgainAtTheSameAddress) {
    platform::SetCommonAppDataFolderOverride(L"first");
    const std::wstring* before = &PackageFolder();
    ForgetPackageFolder();
    platform::SetCommonAppDataFolderOverride(L"second");
    EXPECT_EQ(PackageFolder(), L"second" + kSuffix);
    EXPECT_EQ(&PackageFolder(), before);
}

}  // namespace
}  // namespace rvx
