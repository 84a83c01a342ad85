// Names a package hands the update that must not open a device or leave the
// package folder, whatever system the module runs on.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "product/rules/package_choice.h"

namespace rvx {
namespace {

TEST(PackageChoice, ReservedDeviceNames) {
    const struct {
        const wchar_t* part;
        bool reserved;
    } cases[] = {
        {L"NUL", true},
        {L"nul", true},
        {L"Con", true},
        {L"PRN", true},
        {L"aux.txt", true},
        {L"AUX.tar.gz", true},
        {L"COM1", true},
        {L"com9.bin", true},
        {L"COM0", true},
        {L"LPT9", true},
        {L"lpt1.bin", true},
        {L"COM\u00b9", true},  // superscript one
        {L"LPT\u00b3.x", true},
        {L"CONIN$", true},
        {L"conout$.log", true},
        {L"NUL.", true},  // trailing dots and blanks go
        {L"nul...", true},
        {L"NUL ", true},
        {L"nul .txt", true},  // so do blanks before the extension
        {L"COM1. . ", true},
        {L"NULL", false},
        {L"NUL_1.bin", false},
        {L"COM10", false},
        {L"COM", false},
        {L"LPT", false},
        {L"COMA", false},
        {L"COM\u2074", false},  // superscript four is no port
        {L" NUL", false},
        {L"x.NUL", false},
        {L"CONSOLE", false},
        {L"", false},
        {L"QH103_20.1.1_PROD_01.bin", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsReservedDeviceName(c.part), c.reserved) << platform::WideToUtf8(c.part);
}

// Each refusal of the flash file paths, a device name in any part among them.
TEST(PackageChoice, FlashFileNamesNamingADeviceAreRefused) {
    for (const wchar_t* name : {L"NUL", L"COM1", L"aux.txt", L"LPT9", L"sub/con.bin", L"nul\\a.bin", L"sub/Com3 .bin",
                                L"...", L"sub/.. /a.bin", L"sub\\. .\\a.bin"})
        EXPECT_EQ(FlashFilePath(L"F/", name), std::nullopt) << platform::WideToUtf8(name);
    EXPECT_TRUE(FlashFilePath(L"F/", L"NULL.bin").has_value());
    EXPECT_TRUE(FlashFilePath(L"F/", L"sub/COM10.bin").has_value());
    EXPECT_TRUE(FlashFilePath(L"F/", L"./a.bin").has_value());
}

// The VPL file of an update lies in the package folder itself.
TEST(PackageChoice, PackageFileNamesStayInThePackageFolder) {
    const struct {
        std::wstring name;
        bool kept;
    } cases[] = {
        {L"QH103_20.1.1_PROD.vpl", true},
        {L"QH103_059A001_10.1.2.vpl", true},
        {L"_1.vpl", true},
        {L"QH103_..vpl", true},
        {L"", false},
        {L"../evil/QH103_1.vpl", false},
        {L"..\\evil\\QH103_1.vpl", false},
        {L"sub/QH103_1.vpl", false},
        {L"/etc/QH103_1.vpl", false},
        {L"C:QH103_1.vpl", false},
        {L"QH103_1.vpl:stream", false},
        {L"..", false},
        {L"NUL.vpl", false},
        {L"com1.vpl", false},
        {PackageFileName(L"../evil/QH-103", L"1"), false},
        {PackageFileNameWithProductCode(L"QH-103", L"..\\x", L"1"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPackageFolderFileName(c.name), c.kept) << platform::WideToUtf8(c.name);
}

}  // namespace
}  // namespace rvx
