#include <gtest/gtest.h>

#include <string>

#include "values/strings.h"

namespace rvx {
namespace {

std::string Bytes(CBinary& binary) {
    return binary.GetData() ? std::string(binary.GetData(), binary.GetSize()) : std::string();
}

void ExpectEmpty(CBinary& binary) {
    EXPECT_EQ(binary.GetData(), nullptr);
    EXPECT_EQ(binary.GetSize(), 0u);
}

TEST(CBinary, NewBinaryIsEmpty) {
    CBinary binary;
    ExpectEmpty(binary);
}

TEST(CBinary, HoldsExactlyTheBytesGiven) {
    const char source[] = {'a', 'b', 'c', 'X'};  // 'X' is outside the block
    CBinary binary;
    binary.SetData(source, 3);
    ASSERT_EQ(binary.GetSize(), 3u);
    EXPECT_EQ(Bytes(binary), "abc");
    EXPECT_NE(binary.GetData(), source);  // a copy, not the caller's block
}

TEST(CBinary, KeepsZeroBytes) {
    const char source[] = {'\0', 'x', '\0'};
    CBinary binary;
    binary.SetData(source, 3);
    EXPECT_EQ(Bytes(binary), std::string(source, 3));
}

// Each way of emptying a binary that held bytes. Run under ASan or valgrind
// this also shows the old block is released once and destruction frees
// nothing more.
TEST(CBinary, EmptyingReleasesTheBlockOnce) {
    struct Case {
        const char* name;
        const char* data;
        unsigned int size;
    };
    const char other[] = "zzzzz";
    const Case cases[] = {
        {"data with size 0", other, 0},
        {"null with size 5", nullptr, 5},
        {"null with size 0", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBinary binary;
        binary.SetData("held bytes", 10);
        binary.SetData(c.data, c.size);
        ExpectEmpty(binary);
        binary.SetData(c.data, c.size);  // emptying an empty binary is harmless too
        ExpectEmpty(binary);
    }
}

TEST(CBinary, ReplacingReleasesTheOldBlock) {
    CBinary binary;
    binary.SetData("first block", 11);
    binary.SetData("second", 6);
    EXPECT_EQ(Bytes(binary), "second");
}

TEST(CBinary, CopyingFromItsOwnBlockKeepsTheBytes) {
    CBinary binary;
    binary.SetData("self", 4);
    binary.SetData(binary.GetData(), binary.GetSize());
    EXPECT_EQ(Bytes(binary), "self");
    binary.SetData(binary.GetData() + 1, 2);
    EXPECT_EQ(Bytes(binary), "el");
}

}  // namespace
}  // namespace rvx
