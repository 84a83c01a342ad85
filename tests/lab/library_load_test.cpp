// The lab's libraries load from bin/ by name, as the module's imports find
// them, and share one lab however they are reached.
#include <gtest/gtest.h>

#include <string>

#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "tests/lab/module_side.h"

namespace {

// Loads the companion libraries at run time from the module's own folder, checks that their
// functions can be found, and checks that a library reached this way works on the same lab as the
// code linked into the test program. A test keeps the SharedLibrary in a local for as long as it
// uses a function pointer taken from it.
rvx::platform::SharedLibrary LoadFromBin(const std::wstring& name) {
    using rvx::platform::SharedLibrary;
    return SharedLibrary::Load(rvx::platform::ModuleFolder() + SharedLibrary::FileName(name));
}

TEST(LabLibraries, LoadFromTheBinFolderWithTheirFunctions) {
    const struct {
        const wchar_t* library;
        const char* function;
    } exports[] = {
        {L"PhoneAdapter", "CreateDataAdapter"}, {L"PhoneAdapter", "ReleaseDataAdapter"},
        {L"PhoneScan", "CreatePhoneDetect"},    {L"PhoneScan", "ReleasePhoneDetect"},
        {L"PortMapping", "GetMapingList"},      {L"PhoneLab", "PhoneLab_Reset"},
        {L"UsbFlasher", "CreateVarnUsbFlash"},  {L"UsbFlasher", "ReleaseVarnUsbFlash"},
        {L"UsbFlasher", "VarnListenMessages"},  {L"UsbFlasher", "VarnCancelListenMessages"},
        {L"UsbFlasher", "VarnListenForUsb"},    {L"UsbFlasher", "VarnCancelListenForUsb"},
    };
    for (const auto& entry : exports) {
        // Loaded afresh for each row, so UsbFlasher goes through loading six times.
        rvx::platform::SharedLibrary library = LoadFromBin(entry.library);
        ASSERT_TRUE(library.IsLoaded()) << rvx::platform::WideToUtf8(entry.library) << ": "
                                        << rvx::platform::WideToUtf8(rvx::platform::SharedLibrary::LastError());
        EXPECT_NE(library.Symbol(entry.function), nullptr) << entry.function;
    }
}

#if defined(_WIN32)
// The module imports the adapter's pair by ordinal.
TEST(LabLibraries, AdapterFunctionsHaveTheirOrdinals) {
    rvx::platform::SharedLibrary library = LoadFromBin(L"PhoneAdapter");
    ASSERT_TRUE(library.IsLoaded());
    // Windows takes a name pointer whose value fits in 16 bits as an ordinal, so the number itself
    // is passed in place of a name.
    auto byOrdinal = [&](unsigned ordinal) { return library.Symbol(reinterpret_cast<const char*>(ordinal)); };
    EXPECT_EQ(byOrdinal(1), library.Symbol("CreateDataAdapter"));
    EXPECT_EQ(byOrdinal(2), library.Symbol("ReleaseDataAdapter"));
    // Two null results would also compare equal above.
    EXPECT_NE(byOrdinal(1), nullptr);
}
#endif

TEST(LabLibraries, LoadedLibrariesShareTheLabOfTheLinkedOnes) {
    // Clears earlier phones and call counts, so that the one record and the count of 1 below come
    // from this test.
    phone_lab::Reset();
    phone_lab::AddPhone(1, "Orvel M10(QH-101)").Set("port", 12).Attach();
    rvx::platform::SharedLibrary mapping = LoadFromBin(L"PortMapping");
    auto getMapingList = reinterpret_cast<int (*)(DeviceInfoSink*)>(mapping.Symbol("GetMapingList"));
    ASSERT_NE(getMapingList, nullptr);
    lab_test::MappingList list;
    EXPECT_EQ(getMapingList(&list), 0);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0].portName, L"Orvel USB Serial Port (COM12)");
    // The call went through the loaded library and the count is read through the linked one; 1
    // means both see one lab.
    EXPECT_EQ(phone_lab::CallCount("GetMapingList"), 1);
}

}  // namespace
