// The module's own settings file and the password hash it stores.
#include "connections/connection_registry.h"
#include "deployment/module_settings.h"
#include "deployment/password_hash.h"
#include "formats/config_file.h"
#include "formats/vpl/package_folder.h"
#include "module/core/locale_table.h"
#include "module/core/product_factory.h"
#include "tests/module/module_fixture.h"
#include "tests/support/file_call_faults.h"

namespace rvx::moduletest {
namespace {

TEST(ModuleSettings, DefaultsWhenTheFileIsMissing) {
    ScratchFolder folder(L"settings_missing");
    ModuleSettings settings = ModuleSettings::Load(folder.Path());
    EXPECT_EQ(settings.acceptedUserName, L"VaruvAzi");
    EXPECT_FALSE(settings.acceptedPassword);
    EXPECT_FALSE(settings.passwordSettingInvalid);
    EXPECT_EQ(settings.flashWaitSeconds, 600u);
    EXPECT_FALSE(settings.debugToStderr);
    EXPECT_FALSE(settings.clockFactor);
    // EXPECT_FALSE on an optional asks whether it holds a value, so an empty path stored here
    // would fail the test.
    EXPECT_FALSE(settings.packageFolder);
    EXPECT_FALSE(settings.debugLogFile);
}

TEST(ModuleSettings, PackageFolderAbsoluteOrBesideTheModule) {
    ScratchFolder folder(L"settings_packages");
    const std::wstring absolute = folder / L"firmware";
    folder.Write(L"service_module.cfg", "package_folder = " + platform::WideToUtf8(absolute) + "\n");
    ModuleSettings settings = ModuleSettings::Load(folder.Path());
    EXPECT_EQ(settings.packageFolder, std::optional<std::wstring>(absolute));
    // The setting keeps the path as written in the file. After Apply, PackageFolder() gives the
    // same path with a trailing separator, so the two expectations differ on purpose.
    settings.Apply();
    EXPECT_EQ(PackageFolder(), platform::WithTrailingSeparator(absolute));

    // A name without a folder is taken relative to the folder given to Load, not to the working
    // directory.
    folder.Write(L"service_module.cfg", "package_folder = TPLS\n");
    EXPECT_EQ(ModuleSettings::Load(folder.Path()).packageFolder, std::optional<std::wstring>(folder / L"TPLS"));
}

TEST(ModuleSettings, ReadsEveryKeyAndIgnoresValuesOutOfRange) {
    ScratchFolder folder(L"settings_keys");
    folder.Write(L"service_module.cfg",
                 "# deployment settings\n"
                 "accepted_user_name = Service Desk\n"
                 "flash_wait_seconds = 120\n"
                 "debug_to_stderr = 1\n"
                 "test_clock_factor = 50\n"
                 "test_listener_stop_bound_ms = 250\n");
    ModuleSettings settings = ModuleSettings::Load(folder.Path());
    EXPECT_EQ(settings.acceptedUserName, L"Service Desk");
    EXPECT_EQ(settings.flashWaitSeconds, 120u);
    EXPECT_EQ(settings.debugToStderr, std::optional<bool>(true));
    EXPECT_EQ(settings.clockFactor, std::optional<double>(50));
    EXPECT_EQ(settings.listenerStopBoundMs, std::optional<std::uint32_t>(250));

    // Each value breaks its key's rule in its own way: a negative number, a word for a number, a
    // switch that is neither 0 nor 1, and a bound 1 ms over 15000.
    folder.Write(L"service_module.cfg",
                 "flash_wait_seconds = -5\ntest_clock_factor = fast\ndebug_to_stderr = 2\n"
                 "test_listener_stop_bound_ms = 15001\n");
    settings = ModuleSettings::Load(folder.Path());
    // Back to the default of 600, not the 120 read before: a refused value counts as if its key
    // were absent, and nothing carries over from an earlier Load.
    EXPECT_EQ(settings.flashWaitSeconds, 600u);
    EXPECT_FALSE(settings.clockFactor);
    EXPECT_FALSE(settings.debugToStderr);
    EXPECT_FALSE(settings.listenerStopBoundMs) << "no more than the built-in 15 s";
}

// When the module's own path cannot be had, its folder is empty: nothing is
// looked up at the root or anywhere else, and the defaults hold.
TEST(ModuleSettings, NoModuleFolderReadsNothing) {
    // Made before the first Load so that it records every path opened from here on.
    platform::test::FileCallFaults files;
    ModuleSettings settings = ModuleSettings::Load(L"");
    EXPECT_EQ(settings.acceptedUserName, L"VaruvAzi");
    EXPECT_EQ(settings.flashWaitSeconds, 600u);

    ConfigFile locale;
    EXPECT_FALSE(LoadDefaultLocale(locale, L""));
    ConnectionRegistry registry;
    ProductFactory factory(registry, L"");
    std::vector<char> picture;
    EXPECT_FALSE(factory.ReadModelImage(L"Orvel M10(QH-101)", picture));
    // The results above would be the same for files that were looked for and not found. Only the
    // empty list of opened paths proves that no lookup took place.
    EXPECT_EQ(files.OpenedPaths(), std::vector<std::wstring>{});
}

TEST(ModuleSettings, DebugLogFileBesideTheModuleOrAbsoluteOrNone) {
    ScratchFolder folder(L"settings_log");
    const std::wstring absolute = folder / L"absolute.log";
    struct Case {
        std::string line;
        std::optional<std::wstring> file;
    };
    // A bare name lands beside the module and an absolute path stays as it is. A key without a
    // value and a commented-out key both leave the setting unset.
    const Case cases[] = {
        {"debug_log_file = module.log\n", folder / L"module.log"},
        {"debug_log_file = " + platform::WideToUtf8(absolute) + "\n", absolute},
        {"debug_log_file =\n", std::nullopt},
        {"# debug_log_file = module.log\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        folder.Write(L"service_module.cfg", c.line);
        EXPECT_EQ(ModuleSettings::Load(folder.Path()).debugLogFile, c.file);
    }
}

// The runtime opens the file at load and closes it when it goes; a file that
// cannot be opened is told on the other debug channels.
class DebugLogFileSetting : public ModuleTest {
protected:
    // Closes the log last, after the runtime has gone, so that a file still open at the end of one
    // test does not take the lines of the next.
    void TearDown() override {
        ModuleTest::TearDown();
        platform::CloseDebugLogFile();
    }
};

TEST_F(DebugLogFileSetting, OpenedAtLoadAndClosedWhenTheRuntimeGoes) {
    ScratchFolder folder(L"runtime_log");
    folder.Write(L"service_module.cfg", "debug_log_file = module.log\n");
    // The folder has to be set before Create, since the runtime finds its settings file through
    // it. Any earlier runtime is destroyed first.
    UseModuleFolder(folder.Path());
    ModuleRuntime::Create();
    platform::DebugLine(L"while loaded");
    ModuleRuntime::Destroy(false);
    platform::DebugLine(L"after the unload");
    // The whole content is compared, so the line written after Destroy must be missing and the
    // runtime may add no line of its own. Destroy has to close the file itself: the scratch folder
    // is cleaned up when this body ends, before TearDown runs.
    EXPECT_EQ(platform::test::ReadBytes(folder / L"module.log"), "while loaded\r\n");
}

TEST_F(DebugLogFileSetting, AFileThatCannotBeOpenedIsToldAndNothingElseChanges) {
    ScratchFolder folder(L"runtime_log_missing");
    // The folder in the log path does not exist, which makes the open fail. The second key stands
    // after the bad one to show that it is still read.
    folder.Write(L"service_module.cfg", "debug_log_file = no such folder/module.log\nflash_wait_seconds = 30\n");
    UseModuleFolder(folder.Path());
    // Has to live before Apply, because a capture holds only the lines written during its
    // lifetime.
    platform::DebugCapture capture;
    ModuleSettings settings = ModuleSettings::Load(folder.Path());
    settings.Apply();
    EXPECT_EQ(settings.flashWaitSeconds, 30u);
    EXPECT_TRUE(capture.Contains(L"[ServiceModule00006]service_module.cfg: debug_log_file could not be opened: " +
                                 (folder / L"no such folder/module.log")));
}

TEST(PasswordHash, RoundTripsAndMatchesOnlyItsPassword) {
    // Takes the password, the salt bytes and the iteration count. The salt is fixed here, so the
    // text form can be compared exactly after a round trip.
    auto hash = PasswordHash::Create(L"open sesame", {0xde, 0xad, 0xbe, 0xef}, 2000);
    ASSERT_TRUE(hash);
    auto parsed = PasswordHash::Parse(hash->ToText());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ToText(), hash->ToText());
    EXPECT_TRUE(parsed->Matches(L"open sesame"));
    // The password is compared as given, without trimming: one trailing space makes it a different
    // one.
    EXPECT_FALSE(parsed->Matches(L"open sesame "));
    EXPECT_FALSE(parsed->Matches(L""));
}

TEST(PasswordHash, KnownVector) {
    // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration).
    auto hash = PasswordHash::Parse(
        L"pbkdf2-sha256:1:73616c74:120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(hash->Matches(L"password"));
}

TEST(PasswordHash, RefusesMalformedTexts) {
    // Covers an empty text, too few fields, another scheme, iteration counts that are zero, not a
    // number or very large, a salt with an odd number of digits or with non-hex ones, and a fifth
    // field.
    for (const wchar_t* text : {L"", L"password", L"pbkdf2-sha256:1:73616c74", L"md5:1:00:00", L"pbkdf2-sha256:0:00:00",
                                L"pbkdf2-sha256:x:00:00", L"pbkdf2-sha256:1:0:00", L"pbkdf2-sha256:1:zz:00",
                                L"pbkdf2-sha256:99999999:00:00", L"pbkdf2-sha256:1:00:00:00"})
        EXPECT_FALSE(PasswordHash::Parse(text)) << platform::WideToUtf8(text);
}

}  // namespace
}  // namespace rvx::moduletest
