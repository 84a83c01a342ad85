#pragma once
// Behaviour tests through the exports, with the core linked statically: a
// fresh module-wide runtime per test, optionally over a module folder of the
// test's own.
#include <gtest/gtest.h>

#include <string>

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
    }
    // The module folder for the runtime made next.
    static void UseModuleFolder(const std::wstring& folder) {
        ModuleRuntime::Destroy(false);
        platform::SetModuleFolder(folder);
    }

    testhost::TestHostCallback host;
};

}  // namespace rvx::moduletest
