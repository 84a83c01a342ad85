#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace rvx::platform {
namespace {

using test::ScratchFolder;
using testing::UnorderedElementsAre;

// A file sure to exist beside the running binary. It is appended to a folder and looked up as it
// stands, so it must carry any extension the program has.
const std::wstring kProgramName = Utf8ToWide(RVX_TEST_PROGRAM_NAME);

// The empty check comes first because back() on an empty string is undefined.
bool EndsWithSeparator(const std::wstring& folder) { return !folder.empty() && folder.back() == kPathSeparator; }

// Keeps the order of the listing, but drops the folder flag so that matchers can compare plain
// names.
std::vector<std::wstring> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::wstring> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

TEST(ModuleFolder, IsTheFolderOfThisTestProgram) {
    std::wstring folder = ModuleFolder();
    ASSERT_TRUE(EndsWithSeparator(folder)) << WideToUtf8(folder);
    // The separator alone would pass for any folder; finding the program there shows it is the
    // right one.
    EXPECT_TRUE(FileExists(folder + kProgramName)) << WideToUtf8(folder + kProgramName);
}

TEST(ModuleFolder, OverrideGetsASeparatorAndAnEmptyTextRemovesIt) {
    std::wstring own = ModuleFolder();
    std::wstring elsewhere = std::wstring(L"elsewhere") + kPathSeparator + L"modules";
    // The override is taken as text: this folder need not exist.
    SetModuleFolder(elsewhere);
    EXPECT_EQ(ModuleFolder(), elsewhere + kPathSeparator);
    // A separator already there is not doubled.
    SetModuleFolder(elsewhere + kPathSeparator);
    EXPECT_EQ(ModuleFolder(), elsewhere + kPathSeparator);
    // Without this reset, later tests would still get the override from ModuleFolder.
    SetModuleFolder(L"");
    EXPECT_EQ(ModuleFolder(), own);
}

TEST(HostExecutableFolder, IsTheFolderOfThisTestProgram) {
    std::wstring folder = HostExecutableFolder();
    ASSERT_TRUE(EndsWithSeparator(folder)) << WideToUtf8(folder);
    EXPECT_TRUE(FileExists(folder + kProgramName));
    // The test program links the core statically: one binary.
    EXPECT_EQ(folder, ModuleFolder());
}

TEST(HostExecutableFolder, IgnoresTheModuleFolderOverride) {
    std::wstring folder = HostExecutableFolder();
    SetModuleFolder(L"elsewhere");
    EXPECT_EQ(HostExecutableFolder(), folder);
    SetModuleFolder(L"");
}

TEST(HostExecutableFolder, OverrideGetsASeparatorAndAnEmptyTextRemovesIt) {
    std::wstring own = HostExecutableFolder();
    ScratchFolder scratch;
    SetHostExecutableFolderOverride(scratch.Path());
    EXPECT_EQ(HostExecutableFolder(), scratch.Path() + kPathSeparator);
    // The two overrides are separate: only the host's folder has moved.
    EXPECT_NE(ModuleFolder(), HostExecutableFolder());
    SetHostExecutableFolderOverride(L"");
    EXPECT_EQ(HostExecutableFolder(), own);
}

// A file can be made and removed there, as the module's fallback for files
// it cannot write beside the host.
TEST(TemporaryFolder, IsAWritableFolderEndingWithASeparator) {
    std::wstring folder = TemporaryFolder();
    ASSERT_TRUE(EndsWithSeparator(folder)) << WideToUtf8(folder);
    // The temporary folder is shared with other programs, so the program's name in the probe keeps
    // it apart from theirs.
    std::wstring probe = folder + L"rvx-temporary-probe-" + kProgramName;
    ASSERT_TRUE(WriteWholeFile(probe, "x", 1)) << WideToUtf8(probe);
    EXPECT_TRUE(RemoveFile(probe));
}

TEST(TemporaryFolder, OverrideTakesItsPlaceUntilCleared) {
    std::wstring own = TemporaryFolder();
    SetTemporaryFolderOverride(L"elsewhere");
    EXPECT_EQ(TemporaryFolder(), std::wstring(L"elsewhere") + kPathSeparator);
    SetTemporaryFolderOverride(L"");
    EXPECT_EQ(TemporaryFolder(), own);
}

#if !defined(_WIN32)
TEST(TemporaryFolder, FollowsTmpdirOnPosix) {
    const char* before = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text getenv returned. After this, the old pointer
    // is only tested for null, to choose between restoring and unsetting.
    std::string kept = before ? before : "";
    setenv("TMPDIR", "/srv/scratch", 1);
    EXPECT_EQ(TemporaryFolder(), L"/srv/scratch/");
    // Set but empty counts as not set, and the default applies.
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(TemporaryFolder(), L"/tmp/");
    if (before)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
#endif

TEST(CommonAppDataFolder, IsAnExistingFolderWithoutTrailingSeparator) {
#if !defined(_WIN32)
    // A value inherited from the shell would hide the default checked next.
    unsetenv("RVX_COMMON_APPDATA");
    EXPECT_EQ(CommonAppDataFolder(), L"/var/lib");
#endif
    std::wstring folder = CommonAppDataFolder();
    ASSERT_FALSE(folder.empty());
    // Unlike the module, host and temporary folders, this one comes without a separator, so
    // callers must add it before a file name.
    EXPECT_NE(folder.back(), kPathSeparator);
    EXPECT_TRUE(FileExists(folder)) << WideToUtf8(folder);
}

#if !defined(_WIN32)
TEST(CommonAppDataFolder, FollowsTheEnvironmentVariableOnPosix) {
    struct Case {
        const char* value;
        const wchar_t* folder;
    };
    // All trailing slashes go, as "/srv/rvx//" shows, except the one that is the root itself. The
    // value is read as UTF-8: D0 96 becomes U+0416.
    const Case cases[] = {
        {"/srv/rvx", L"/srv/rvx"},         {"/srv/rvx//", L"/srv/rvx"}, {"/", L"/"},
        {"/srv/\xD0\x96", L"/srv/\u0416"}, {"", L"/var/lib"},  // set but empty: the default
    };
    for (const Case& c : cases) {
        setenv("RVX_COMMON_APPDATA", c.value, 1);
        EXPECT_EQ(CommonAppDataFolder(), c.folder) << "RVX_COMMON_APPDATA=" << c.value;
    }
    unsetenv("RVX_COMMON_APPDATA");
}
#endif

TEST(CurrentDirectory, FollowsSetCurrentDirectory) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.Created());
    // Kept for going back at the end, because relative paths anywhere in the process depend on the
    // current directory.
    std::wstring before = CurrentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before.back(), kPathSeparator);

    ASSERT_TRUE(SetCurrentDirectory(scratch.Path()));
    std::wstring now = CurrentDirectory();
    // The system may spell the temporary folder differently (a link, a long name): compare by content.
    ASSERT_TRUE(WriteWholeFile(L"marker.txt", "x", 1));
    EXPECT_TRUE(FileExists(scratch / L"marker.txt"));
    EXPECT_TRUE(FileExists(WithTrailingSeparator(now) + L"marker.txt")) << WideToUtf8(now);

    EXPECT_TRUE(SetCurrentDirectory(before));
    EXPECT_EQ(CurrentDirectory(), before);
    // A failed change must leave the current directory where it was.
    EXPECT_FALSE(SetCurrentDirectory(scratch / L"missing"));
    EXPECT_EQ(CurrentDirectory(), before);
}

// The names are picked to catch wrong matches: an extension in capitals, a name that is just "vpl"
// with no dot, one beyond ASCII, and a folder that looks like a file.
class ListDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Created());
        for (const wchar_t* name : {L"one.vpl", L"two.VPL", L"three.txt", L"vpl", L"\u0416\u00e9.vpl"})
            ASSERT_TRUE(test::WriteBytes(scratch_ / name, "data")) << WideToUtf8(name);
        ASSERT_TRUE(CreateDirectory(scratch_ / L"sub.vpl"));
    }
    std::vector<std::wstring> List(const std::wstring& pattern) const {
        return Names(ListDirectory(scratch_.Path(), pattern));
    }
    ScratchFolder scratch_;
};

TEST_F(ListDirectoryTest, StarListsEverythingButTheDotEntries) {
    EXPECT_THAT(List(L"*"),
                UnorderedElementsAre(L"one.vpl", L"two.VPL", L"three.txt", L"vpl", L"\u0416\u00e9.vpl", L"sub.vpl"));
}

TEST_F(ListDirectoryTest, PatternsMatchWithoutRegardToCase) {
    // "vpl" is left out because the pattern asks for a dot. The folder is in, as patterns apply to
    // files and folders alike.
    EXPECT_THAT(List(L"*.vpl"), UnorderedElementsAre(L"one.vpl", L"two.VPL", L"\u0416\u00e9.vpl", L"sub.vpl"));
    EXPECT_THAT(List(L"T*.TXT"), UnorderedElementsAre(L"three.txt"));
    EXPECT_THAT(List(L"?wo.vpl"), UnorderedElementsAre(L"two.VPL"));
    EXPECT_THAT(List(L"\u0416*"), UnorderedElementsAre(L"\u0416\u00e9.vpl"));
    // Without a wildcard the whole name must match, so "one.vpl" is not found.
    EXPECT_THAT(List(L"vpl"), UnorderedElementsAre(L"vpl"));
    EXPECT_THAT(List(L"*.none"), testing::IsEmpty());
}

TEST_F(ListDirectoryTest, CaseBeyondAsciiDoesNotMatterEither) {
    // U+0436 is the small form of U+0416, and C9 below is the capital of E9, so folding only A to
    // Z would find nothing.
    EXPECT_THAT(List(L"\u0436*"), UnorderedElementsAre(L"\u0416\u00e9.vpl"));
    EXPECT_THAT(List(L"*\u00c9.VPL"), UnorderedElementsAre(L"\u0416\u00e9.vpl"));
}

TEST_F(ListDirectoryTest, AFinalDotStarAlsoMatchesNoExtension) {
    // The Windows convention: "*.*" means every name, so the dotless "vpl" counts too and both
    // listings hold six entries.
    EXPECT_EQ(List(L"*.*").size(), List(L"*").size());
    EXPECT_THAT(List(L"vpl.*"), UnorderedElementsAre(L"vpl"));
}

TEST_F(ListDirectoryTest, MarksFolders) {
    // The flag must come from the file system, since "sub.vpl" has the same extension as some of
    // the files.
    for (const DirectoryEntry& entry : ListDirectory(scratch_.Path()))
        EXPECT_EQ(entry.isDirectory, entry.name == L"sub.vpl") << WideToUtf8(entry.name);
}

// The package scan takes a file's size from the listing rather than asking again.
TEST_F(ListDirectoryTest, GivesEachFileItsSize) {
    ASSERT_TRUE(test::WriteBytes(scratch_ / L"empty.bin", ""));
    ASSERT_TRUE(test::WriteBytes(scratch_ / L"large.bin", std::string(70000, 'x')));
    for (const DirectoryEntry& entry : ListDirectory(scratch_.Path())) {
        if (entry.isDirectory) continue;
        EXPECT_EQ(entry.size, FileSize(scratch_ / entry.name)) << WideToUtf8(entry.name);
    }
    std::vector<DirectoryEntry> large = ListDirectory(scratch_.Path(), L"large.bin");
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].size, 70000);
}

TEST_F(ListDirectoryTest, AcceptsAFolderWithTrailingSeparator) {
    EXPECT_EQ(ListDirectory(WithTrailingSeparator(scratch_.Path()), L"*.txt").size(), 1u);
}

TEST(ListDirectory, IsEmptyForAMissingFolder) {
    ScratchFolder scratch;
    // A missing folder and an empty one give the same result, so a caller cannot tell them apart
    // from the listing.
    EXPECT_TRUE(ListDirectory(scratch / L"missing").empty());
    EXPECT_TRUE(ListDirectory(scratch.Path()).empty());  // no "." or ".." either
}

TEST(CreateDirectory, SucceedsForAnExistingFolderButNotOverAFile) {
    ScratchFolder scratch;
    std::wstring folder = scratch / L"new \u0416";
    EXPECT_FALSE(FileExists(folder));
    EXPECT_TRUE(CreateDirectory(folder));
    EXPECT_TRUE(FileExists(folder));
    // Success means that the folder is there afterwards, not that this call made it.
    EXPECT_TRUE(CreateDirectory(folder));
    ASSERT_TRUE(test::WriteBytes(scratch / L"file", "x"));
    EXPECT_FALSE(CreateDirectory(scratch / L"file"));
    // Only the last folder of the path is created; a missing parent is a failure.
    EXPECT_FALSE(CreateDirectory(scratch / L"missing" + kPathSeparator + L"deeper"));
}

TEST(FileChangeStamp, IsMinusOneForAMissingFileAndChangesWithTheSize) {
    ScratchFolder scratch;
    std::wstring path = scratch / L"stamped.cfg";
    EXPECT_EQ(FileChangeStamp(path), -1);
    ASSERT_TRUE(test::WriteBytes(path, "short"));
    std::int64_t first = FileChangeStamp(path);
    EXPECT_NE(first, -1);
    EXPECT_EQ(FileChangeStamp(path), first);
    // The size grows from 5 to 11 bytes, so the stamp must differ even if both writes fall on the
    // same clock tick.
    ASSERT_TRUE(test::WriteBytes(path, "longer text"));  // even within the time stamp's resolution
    EXPECT_NE(FileChangeStamp(path), first);
}

TEST(FileSize, IsTheByteCountOrMinusOneForAMissingFile) {
    ScratchFolder scratch;
    std::wstring path = scratch / L"sized.bin";
    EXPECT_EQ(FileSize(path), -1);
    ASSERT_TRUE(test::WriteBytes(path, ""));
    // An empty file has size 0, so callers must compare with -1, not with zero, to detect a
    // missing file.
    EXPECT_EQ(FileSize(path), 0);
    ASSERT_TRUE(test::WriteBytes(path, "eleven byte"));
    EXPECT_EQ(FileSize(path), 11);
}

TEST(EnvironmentVariable, ReadsSetVariablesAndIsEmptyForUnsetOnes) {
    EXPECT_FALSE(EnvironmentVariable(L"PATH").empty());
    EXPECT_EQ(EnvironmentVariable(L"RVX_SURELY_NOT_SET_4711"), L"");
#if defined(_WIN32)
    _wputenv(L"RVX_PLATFORM_TEST_VALUE=caf\u00e9 \u0416");
#else
    // POSIX holds the value as UTF-8 bytes while Windows is given wide text; both must read back
    // as the same wide string.
    setenv("RVX_PLATFORM_TEST_VALUE", "caf\xC3\xA9 \xD0\x96", 1);
#endif
    EXPECT_EQ(EnvironmentVariable(L"RVX_PLATFORM_TEST_VALUE"), L"caf\u00e9 \u0416");
}

// The console's scratch folders: each one new, never an existing folder,
// and the user's own.
TEST(CreateUniqueFolder, MakesANewPrivateFolderEachTime) {
    ScratchFolder parent;
    std::wstring first = CreateUniqueFolder(parent.Path(), L"run-7-");
    std::wstring second = CreateUniqueFolder(parent.Path(), L"run-7-");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // rfind from position 0 can only match at the very start, which makes it a prefix test.
    EXPECT_EQ(first.rfind(parent / L"run-7-", 0), 0u);
    EXPECT_THAT(Names(ListDirectory(parent.Path())), testing::SizeIs(2));
#if !defined(_WIN32)
    auto permissions = std::filesystem::status(std::filesystem::path(first)).permissions();
    // The mask keeps the nine read, write and execute bits; only the owner's three may be set.
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
#endif
    EXPECT_TRUE(CreateUniqueFolder(parent / L"missing", L"run-").empty());
}

TEST(ProcessIsRunning, ThisProcessRunsAndAnIdNoSystemGivesDoesNot) {
    EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
    // To the POSIX kill call, 0 means the caller's own process group, so a plain probe of it would
    // wrongly succeed.
    EXPECT_FALSE(ProcessIsRunning(0));
    // Far above the highest process id Linux gives out, and odd, while Windows ids are multiples
    // of four.
    EXPECT_FALSE(ProcessIsRunning(2147483645u));
}

}  // namespace
}  // namespace rvx::platform
