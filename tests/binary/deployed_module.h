#pragma once
// The built module copied into a scratch folder of the test's own and loaded
// from there, as a host loads it: by path, each export looked up by name.
// The companions come from bin/, where the test program is.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/support/scratch_folder.h"

namespace rvx::binarytest {

// Positions in kModuleExportNames, in the order the exports are declared.
enum ExportIndex {
    kCreateManufacturerInterface,
    kCreateManufacturerInterfaceExt,
    kDeleteManufacturerInterface,
    kDeleteManufacturerInterfaceExt,
    kSetConnectionAlertInterface,
    kSetReportServerAccessInterface,
};

class ModuleCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Created());
        folder_.CopyFromBin(kModuleFileName);
    }

    platform::SharedLibrary Load() const {
        platform::SharedLibrary module = platform::SharedLibrary::Load(folder_ / kModuleFileName);
        EXPECT_TRUE(module.IsLoaded()) << platform::WideToUtf8(platform::SharedLibrary::LastError());
        return module;
    }
    // The export at `index`, as the function type `Fn`; null when missing.
    template <typename Fn>
    static Fn Export(const platform::SharedLibrary& module, ExportIndex index) {
        return reinterpret_cast<Fn>(module.Symbol(kModuleExportNames[index]));
    }

    platform::test::ScratchFolder folder_;
};

}  // namespace rvx::binarytest
