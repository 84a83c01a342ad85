#pragma once
// Lab phones served by a module runtime over folders of the test's own: the
// package folder, the current directory (the self test's result file), the
// host and temporary folders (the manual test's) and a module folder whose
// settings bound an update's flashing wait.
#include <memory>
#include <string>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "lab/packages/package_generator.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::reliability {

using moduletest::ScratchFolder;

// The model every test phone is: one without the major-version guard, so
// each of its packages is offered.
constexpr char kPhoneModel[] = "C21-1(QH-103)";
constexpr wchar_t kPhoneDesignator[] = L"QH-103";
// Lab ms between status codes: a whole run is 45 codes.
constexpr int kFlashStatusMs = 20;
// Module seconds an update waits for flashing: a flashing call that fails
// for good ends the update there.
constexpr char kModuleSettings[] = "flash_wait_seconds = 60\n";

class ReliabilityTest : public behaviour::LabTest {
protected:
    void SetUp() override {
        current_ = std::make_unique<ScratchFolder>(L"cwd");
        hostFolder_ = std::make_unique<ScratchFolder>(L"host");
        temporary_ = std::make_unique<ScratchFolder>(L"temp");
        module_ = std::make_unique<ScratchFolder>(L"module");
        module_->Write(L"service_module.cfg", kModuleSettings);
        platform::SetCommonAppDataFolderOverride(CommonFolder().Path());
        platform::SetHostExecutableFolderOverride(hostFolder_->Path());
        platform::SetTemporaryFolderOverride(temporary_->Path());
        inCurrent_ = std::make_unique<platform::test::CurrentDirectoryIn>(current_->Path());
        ASSERT_TRUE(inCurrent_->Entered());
        ASSERT_TRUE(CommonFolder().MakeFolders(PackageFolder()));
        UseModuleFolder(platform::WithTrailingSeparator(module_->Path()));
        behaviour::LabTest::SetUp();
    }
    void TearDown() override {
        behaviour::LabTest::TearDown();
        inCurrent_.reset();
        platform::SetHostExecutableFolderOverride(L"");
        platform::SetTemporaryFolderOverride(L"");
        platform::ClearCommonAppDataFolderOverride();
    }

    // Lab phones 1 to `count`, detached, with a package folder that offers
    // each of them its packages.
    static void AddPhones(int count) {
        std::vector<phone_lab::PackagePhone> owners;
        for (int number = 1; number <= count; ++number) {
            phone_lab::Phone phone = phone_lab::AddPhone(number, kPhoneModel).Set("flash_status_ms", kFlashStatusMs);
            owners.push_back({kPhoneDesignator, platform::Utf8ToWide(phone.Get("cpc"))});
        }
        phone_lab::GeneratedFolder written;
        ASSERT_TRUE(phone_lab::WritePackageFolder(PackageFolder(), owners, written));
    }
    // A fresh module runtime over the test's module folder.
    void FreshRuntime() { UseModuleFolder(platform::WithTrailingSeparator(module_->Path())); }

private:
    // The module computes its package folder once per process: every test of
    // the program shares one common folder.
    static const ScratchFolder& CommonFolder() {
        static const ScratchFolder folder(L"appdata");
        return folder;
    }

    std::unique_ptr<ScratchFolder> current_, hostFolder_, temporary_, module_;
    std::unique_ptr<platform::test::CurrentDirectoryIn> inCurrent_;
};

}  // namespace rvx::reliability
