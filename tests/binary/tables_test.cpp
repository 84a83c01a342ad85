// The built module loaded as a host loads it, both manufacturer objects made
// through the exports, and operations called through their interface tables.
// The model pictures next to the copy differ from those in bin/, so a module
// that looked in the host program's folder rather than its own shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test_host/test_host.h"
#include "platform/platform.h"
#include "rvx/exports.h"
#include "tests/binary/deployed_module.h"

namespace rvx::binarytest {
namespace {

const wchar_t* const kModelPictures[] = {L"QH-101.png", L"QH-102.png", L"QH-103.png", L"QH-104.png"};

std::string DeployedPicture(const wchar_t* name) { return "deployed picture " + platform::WideToUtf8(name); }

class ModuleTables : public ModuleCopyTest {
protected:
    void SetUp() override {
        ModuleCopyTest::SetUp();
        for (const wchar_t* picture : kModelPictures) folder_.Write(picture, DeployedPicture(picture));
    }
};

TEST_F(ModuleTables, BothObjectsAnswerThroughTheirTablesAndAreDeleted) {
    platform::SharedLibrary module = Load();
    ASSERT_TRUE(module.IsLoaded());
    auto create = Export<CreateManufacturerInterfaceFn>(module, kCreateManufacturerInterface);
    auto createExt = Export<CreateManufacturerInterfaceExtFn>(module, kCreateManufacturerInterfaceExt);
    auto destroy = Export<DeleteManufacturerInterfaceFn>(module, kDeleteManufacturerInterface);
    auto destroyExt = Export<DeleteManufacturerInterfaceExtFn>(module, kDeleteManufacturerInterfaceExt);
    ASSERT_TRUE(create && createExt && destroy && destroyExt);

    testhost::TestHostCallback host;
    IPelmManufacturer* main = create(&host);
    IPelmManufacturerExt* ext = createExt(&host);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(ext, nullptr);

    EXPECT_EQ(main->CheckUser(L"VaruvAzi", L""), 0);
    EXPECT_EQ(main->CheckUser(L"VaruvAzi", L"x"), 1100);

    testhost::ConnectionListRecorder list;
    hostobj::HostString error;
    EXPECT_EQ(main->GetConnections(L"host", &list, &error), 0);
    auto connections = list.Connections().Items();
    ASSERT_EQ(connections.size(), 8u);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        EXPECT_EQ(connections[i].id, L"USB " + std::to_wstring(65 + i));
        EXPECT_EQ(connections[i].state, 0);
    }
    EXPECT_EQ(main->GetConnections(L"host", nullptr, &error), 101);
    EXPECT_EQ(error.Text(), L"Get connections failed");

    hostobj::HostModelList models;
    EXPECT_EQ(main->GetAllModels(L"host", &models, &error), 0);
    ASSERT_EQ(models.Size(), 4u);
    for (std::size_t i = 0; i < models.Size(); ++i) {
        std::vector<char> image = models.At(i)->Image();
        EXPECT_EQ(std::string(image.begin(), image.end()), DeployedPicture(kModelPictures[i]));
        EXPECT_EQ(models.At(i)->ConnectionDevices().Items(), std::vector<std::wstring>{L"LC-201"});
    }
    EXPECT_EQ(models.At(0)->ModelName(), L"Orvel M10(QH-101)");

    int result = 99;
    EXPECT_EQ(ext->CompareVersionStrings("1.10", "1.9", &result), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ext->CompareVersionStrings("abd", "abc", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ext->CompareVersionStrings(nullptr, "a", &result), 101);

    // Each delete takes only its own class, once.
    EXPECT_EQ(destroy(reinterpret_cast<IPelmManufacturer*>(ext)), 0);
    EXPECT_NE(destroy(main), 0);
    EXPECT_EQ(destroy(main), 0);
    EXPECT_NE(destroyExt(ext), 0);
    EXPECT_EQ(destroyExt(ext), 0);
    EXPECT_EQ(host.Calls().Count(), 0u);  // nothing here reports progress or asks the user
    EXPECT_TRUE(module.Unload());
}

}  // namespace
}  // namespace rvx::binarytest
