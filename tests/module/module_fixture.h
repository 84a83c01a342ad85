#pragma once
// Behaviour tests through the exports, with the core linked statically: a
// fresh module-wide runtime per test, optionally over a module folder of the
// test's own, and a package folder fixed afresh by each test (the cases of a
// suite share one process).
#include <gtest/gtest.h>

#include <string>

#include "formats/vpl/package_folder.h"
#include "host/test_host/test_host.h"
#include "module/core/module_runtime.h"
#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/support/scratch_folder.h"

namespace rvx::moduletest {

using platform::test::ScratchFolder;

class ModuleTest : public ::testing::Test {
protected:
    void TearDown() override {
        ModuleRuntime::Destroy(false);
        platform::SetModuleFolder(L"");
        ForgetPackageFolder();
    }
    // The module folder for the runtime made next.
    static void UseModuleFolder(const std::wstring& folder) {
        ModuleRuntime::Destroy(false);
        platform::SetModuleFolder(folder);
    }

    testhost::TestHostCallback host;
};

}  // namespace rvx::moduletest
