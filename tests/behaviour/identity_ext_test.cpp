// The extended product's identity operations through the extended
// interface: the two serial number readings and the model descriptions.
#include <algorithm>
#include <array>
#include <memory>

#include "tests/behaviour/product_ext_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostModelInfo;
using hostobj::HostString;

// The name is appended without a separator, so the module folder's text has to end with one.
std::string PictureOf(const wchar_t* file) { return platform::test::ReadBytes(platform::ModuleFolder() + file); }

TEST_F(ProductExtTest, GetPsnGivesThePhonesSerialNumber) {
    std::wstring connection = Connect(1);
    phone_lab::Phone(1).Set("psn", "PSN20240001");
    platform::DebugCapture debug;
    HostString out(L"before");
    EXPECT_EQ(Ext().GetPsn(nullptr, connection.c_str(), &out), 0);
    EXPECT_EQ(out.Text(), L"PSN20240001");
    std::vector<std::wstring> lines = debug.Lines();
    // The number is written as a line of its own after this heading, so the test finds the heading
    // and looks at the line that follows.
    auto at = std::find(lines.begin(), lines.end(), L"[ServiceModule00006]PSN Numeber is");
    ASSERT_NE(at, lines.end());
    // Checked before at[1] is read, which would otherwise run past the end if the heading were the
    // last line.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], L"PSN20240001");
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Create DataAdapter object Succeed! "));
}

// The two readings differ only when the phone does not answer.
TEST_F(ProductExtTest, AFailedReadIs301ForGetPsnAndAnEmptyTextForQueryPsn) {
    std::wstring connection = Connect(1);
    // The fault stays on, since both readings below have to meet it.
    phone_lab::InjectFault("GetPsnNumber", 5, PHONE_LAB_ALWAYS);
    platform::DebugCapture debug;
    HostString out(L"before");
    EXPECT_EQ(Ext().GetPsn(nullptr, connection.c_str(), &out), 301);
    EXPECT_EQ(out.Text(), L"before");
    EXPECT_TRUE(debug.Contains(L"[ServiceModule00006]Get Psn Error"));
    // QueryPsn reports success and empties the output, so its result code does not tell a failed
    // read from a good one; GetPsn returns 301 and leaves the output as it was.
    EXPECT_EQ(Ext().QueryPsn(nullptr, connection.c_str(), &out), 0);
    EXPECT_EQ(out.Text(), L"");
    // One read for each operation: a failed read is not tried again.
    EXPECT_EQ(phone_lab::CallCount("GetPsnNumber"), 2);
}

TEST_F(ProductExtTest, QueryPsnGivesTheNumberAndNullOutputsAre101) {
    std::wstring connection = Connect(1);
    HostString out;
    EXPECT_EQ(Ext().QueryPsn(nullptr, connection.c_str(), &out), 0);
    EXPECT_EQ(out.Text(), L"PSN00000001");
    EXPECT_EQ(Ext().GetPsn(nullptr, connection.c_str(), nullptr), 101);
    EXPECT_EQ(Ext().QueryPsn(nullptr, connection.c_str(), nullptr), 101);
    // Only the first call reached the phone, so the output pointer is checked before the read.
    EXPECT_EQ(phone_lab::CallCount("GetPsnNumber"), 1) << "nothing read for a null output";
}

TEST_F(ProductExtTest, AnUnsupportedPhoneOrAPhoneThatLeftMakesNoProduct) {
    std::wstring connection = Connect(1, "Orvel Z1(QH-900)");
    HostString out(L"before");
    HostModelInfo model;
    EXPECT_EQ(Ext().GetPsn(nullptr, connection.c_str(), &out), 302);
    // PH-1 has a row of its own, but the connected phone is not supported and that is decided
    // first, so the result is 302 and the model object is not touched.
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), L"PH-1", &model, &out), 302);
    std::wstring served = Connect(2);
    phone_lab::Phone(2).Detach();
    // Polled, because the module may need a moment to notice that the phone has left.
    ASSERT_TRUE(WaitUntil([&] { return Ext().QueryPsn(nullptr, served.c_str(), &out) == 302; }));
    EXPECT_EQ(out.Text(), L"before");
    EXPECT_TRUE(model.Calls().Items().empty());
}

// One row of the model table: the designator asked for and what the host's model object must hold
// afterwards.
struct ModelCase {
    const wchar_t* designator;
    const wchar_t* name;
    std::vector<std::wstring> devices;
    const wchar_t* picture;
    std::array<int, 6> flags;
};

// Runs its test once for each ModelCase listed in the instantiation below.
class ModelInfoTest : public ProductExtTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelInfoTest, EachDesignatorHasItsRow) {
    const ModelCase& c = GetParam();
    // The same phone serves each row: the designator argument picks the row, not the connected
    // model.
    std::wstring connection = Connect(1);
    HostModelInfo model;
    hostobj::HostFunctionSupport& support = model.Functions();
    HostString error(L"before");
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), c.designator, &model, &error), 0);
    EXPECT_EQ(model.DisplayName(), c.name);
    EXPECT_EQ(model.ConnectionDevices().Items(), c.devices);
    EXPECT_EQ(support.Flags(), c.flags);
    // The order of the calls is checked as well as the values: 6 comes before 5, and 1 comes last.
    EXPECT_EQ(support.Calls().Operations(),
              (std::vector<std::wstring>{L"SetSupportFlag2", L"SetSupportFlag3", L"SetSupportFlag4", L"SetSupportFlag6",
                                         L"SetSupportFlag5", L"SetSupportFlag1"}));
    std::string picture = PictureOf(c.picture);
    // Stops here if the picture file itself is absent, since the comparison would then say nothing
    // about the module.
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(std::string(model.Image().begin(), model.Image().end()), picture);
    EXPECT_EQ(error.Text(), L"before");
    EXPECT_EQ(phone_lab::CallCount("GetPsnNumber"), 0) << "the phone is not asked";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModelInfoTest,
    ::testing::Values(ModelCase{L"PH-1",
                                L"SamplePhoneModel1 (PH-1)",
                                {L"PH-1 ConnectionDevice1", L"PH-1 ConnectionDevice2"},
                                L"terminal_1.jpg",
                                {0, 1, 1, 0, 1, 0}},
                      ModelCase{L"PH-2",
                                L"SamplePhoneModel2 (PH-2)",
                                {L"PH-2 ConnectionDevice1", L"PH-2 ConnectionDevice2"},
                                L"terminal_2.jpg",
                                {0, 1, 1, 0, 1, 0}},
                      ModelCase{L"QH-105", L"Orvel S30(QH-105)", {L"LC-201"}, L"terminal_1.jpg", {1, 1, 1, 1, 1, 1}},
                      ModelCase{L"QH-106", L"Orvel S30i(QH-106)", {L"LC-201"}, L"terminal_1.jpg", {1, 1, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<ModelCase>& info) {
        // GoogleTest does not allow hyphens in parameter names, so PH-1 becomes PH1.
        std::string name = platform::WideToUtf8(info.param.designator);
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST_F(ProductExtTest, OtherDesignatorsAreNotFoundAndLeaveTheModelAlone) {
    std::wstring connection = Connect(1);
    // The designator must match a row exactly: a longer text, another letter case, a trailing
    // space, an empty text and null all fail. QH-101 is a phone the module serves, but it has no
    // row here.
    for (const wchar_t* designator :
         {L"PH-10", L"ph-1", L"PH-1 ", L"", L"QH-101", static_cast<const wchar_t*>(nullptr)}) {
        HostModelInfo model;
        HostString error;
        EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), designator, &model, &error), 300);
        EXPECT_EQ(error.Text(), L"Phone not found");
        EXPECT_TRUE(model.Calls().Items().empty());
        // The error text is optional: with a null pointer the result is the same 300.
        EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), designator, &model, nullptr), 300);
    }
    HostString error(L"before");
    // A null model gives 101 even for a designator that has a row, and the error text is left
    // alone.
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), L"PH-1", nullptr, &error), 101);
    EXPECT_EQ(error.Text(), L"before");
}

// A module folder with only the second sample model's picture.
class OnePictureTest : public ProductExtTest {
protected:
    // The folder is filled and made the module folder before the base class sets up, so the module
    // meets it from the start.
    void SetUp() override {
        folder_ = std::make_unique<moduletest::ScratchFolder>(L"onepicture");
        folder_->CopyFromBin(L"terminal_2.jpg");
        UseModuleFolder(folder_->Path());
        ProductExtTest::SetUp();
    }
    // A member, so the folder outlives the test body and TearDown.
    std::unique_ptr<moduletest::ScratchFolder> folder_;
};

// The PH rows look the picture up by the name the host's object gives back,
// the QH rows by the first sample model's name.
TEST_F(OnePictureTest, APictureThatIsMissingIsOneZeroByte) {
    std::wstring connection = Connect(1);
    HostModelInfo ph1, qh105, ph2;
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), L"PH-1", &ph1, nullptr), 0);
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), L"QH-105", &qh105, nullptr), 0);
    EXPECT_EQ(Ext().GetModelInfo(nullptr, nullptr, connection.c_str(), L"PH-2", &ph2, nullptr), 0);
    // A missing picture is not an error: the call returns 0 and the image is a single zero byte.
    // QH-105 shares terminal_1.jpg with PH-1, so both lack theirs, while PH-2 finds
    // terminal_2.jpg.
    EXPECT_EQ(ph1.Image(), std::vector<char>{0});
    EXPECT_EQ(qh105.Image(), std::vector<char>{0});
    EXPECT_EQ(std::string(ph2.Image().begin(), ph2.Image().end()),
              platform::test::ReadBytes(folder_->Path() + platform::kPathSeparator + L"terminal_2.jpg"));
}

}  // namespace
}  // namespace rvx::behaviour
