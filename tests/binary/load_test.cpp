// Loads the built module as a host does and finds each export by name.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "rvx/exports.h"

namespace {

using rvx::platform::SharedLibrary;

// Each test loads the library afresh from ModulePath, stops at once if that fails, and looks names
// up through Symbol, where a null result means the name is not exported.
std::wstring ModulePath() { return rvx::platform::ModuleFolder() + kModuleFileName; }

TEST(ModuleBinary, LoadsAndFindsEachExport) {
    SharedLibrary module = SharedLibrary::Load(ModulePath());
    ASSERT_TRUE(module.IsLoaded()) << rvx::platform::WideToUtf8(SharedLibrary::LastError());
    for (const char* name : kModuleExportNames) EXPECT_NE(module.Symbol(name), nullptr) << name;
    EXPECT_TRUE(module.Unload());
}

// The names tried differ by platform: on Windows the undecorated and the @4 form must be missing,
// elsewhere the mangled name of rvx::OnModuleLoad().
TEST(ModuleBinary, PlainOrInternalNamesAreNotExported) {
    SharedLibrary module = SharedLibrary::Load(ModulePath());
    ASSERT_TRUE(module.IsLoaded());
#if defined(_WIN32)
    EXPECT_EQ(module.Symbol("CreateManufacturerInterface"), nullptr);
    EXPECT_EQ(module.Symbol("CreateManufacturerInterface@4"), nullptr);
#else
    EXPECT_EQ(module.Symbol("_ZN3rvx12OnModuleLoadEv"), nullptr);
#endif
    EXPECT_EQ(module.Symbol("DllMain"), nullptr);
}

}  // namespace
