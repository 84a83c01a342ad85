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

namespace rvx::moduletest {

// A scratch folder under the system's temp area, removed with its files.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name);
    ~ScratchFolder();
    const std::wstring& Path() const { return path_; }  // ends with a separator
    std::wstring File(const std::wstring& name) const { return path_ + name; }
    void Write(const std::wstring& name, const std::string& bytes) const;
    // Copies a file of the bin/ folder into this one.
    void CopyFromBin(const std::wstring& name) const;

private:
    std::wstring path_;
};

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
