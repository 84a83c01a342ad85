#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/file_call_faults.h"
#include "tests/support/scratch_folder.h"

namespace rvx::platform {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// The bytes 0 to 255 in order. The zero byte comes first, so the result only works where the
// length travels with it. The counter is an int because a one-byte counter could never reach 256
// and end the loop.
std::string AllByteValues() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files. A fatal
// failure in SetUp keeps the test body from running without its folder.
class FilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Created()); }
    ScratchFolder scratch_;
};

TEST_F(FilesTest, WideNamesOutsideTheAnsiCodePageWork) {
    // U+0416 has no place in code page 1252; U+00E9 has one.
    std::wstring name = L"\u0416urnal-caf\u00e9.cfg";
    std::wstring path = scratch_ / name;
    ASSERT_TRUE(WriteBytes(path, "key = value"));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadBytes(path), "key = value");
    // Writing and reading by the same path would agree even if both garbled the name alike; the
    // listing shows the name as it was stored.
    auto entries = ListDirectory(scratch_.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(RemoveFile(path));
}

TEST_F(FilesTest, Utf8PathsNameTheSameFile) {
    std::wstring path = scratch_ / L"\u0416-\u00e9.txt";
    ASSERT_TRUE(WriteBytes(path, "same"));
    File file = File::OpenUtf8(WideToUtf8(path), FileMode::Read);
    ASSERT_TRUE(file.IsOpen());
    char buffer[8] = {};
    // A short read is no failure: 8 bytes are asked for, and the 4 the file holds are counted.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "same");
}

TEST_F(FilesTest, TextModeTurnsEachLineFeedIntoCarriageReturnLineFeed) {
    struct Case {
        std::string given, stored;
    };
    // The expected bytes are the same on every system. The last row gives lengths because a plain
    // literal would end at its zero: 5 bytes go in and 6 come out.
    const Case cases[] = {
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"line\n", "line\r\n"},
        {"\r\n", "\r\r\n"},  // a carriage return already there stays
        {"no breaks", "no breaks"},
        {"", ""},
        {std::string("nul\0\n", 5), std::string("nul\0\r\n", 6)},
    };
    std::wstring path = scratch_ / L"text.txt";
    for (const Case& c : cases) {
        // All cases share one path, so each write must also drop the text before it; otherwise the
        // empty case would read back "no breaks".
        ASSERT_TRUE(WriteWholeFile(path, c.given.data(), c.given.size(), FileMode::WriteText));
        EXPECT_EQ(ReadBytes(path), c.stored) << "given " << testing::PrintToString(c.given);
    }
}

TEST_F(FilesTest, TextModeTranslatesAcrossSeveralWrites) {
    std::wstring path = scratch_ / L"pieces.txt";
    {
        // The inner block destroys the writer before the file is read back.
        File file = File::Open(path, FileMode::WriteText);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("a", 1));
        EXPECT_TRUE(file.Write("\n", 1));
        EXPECT_TRUE(file.Write("b", 1));
    }
    std::string stored = ReadBytes(path);
    EXPECT_EQ(stored, "a\r\nb");
    EXPECT_EQ(stored.size(), 4u);
}

TEST_F(FilesTest, BinaryModeStoresEveryByteAsGiven) {
    std::wstring path = scratch_ / L"binary.bin";
    // 516 bytes holding what a text mode would alter: line feeds with and without a carriage
    // return, and 1A, which the Windows C runtime takes as the end of a text file.
    std::string bytes = AllByteValues() + "\r\n\n\x1a" + AllByteValues();
    ASSERT_TRUE(WriteBytes(path, bytes));
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(FilesTest, ReadWholeFileReadsPastOneBuffer) {
    std::wstring path = scratch_ / L"large.bin";
    std::string bytes;
    // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3. As 7 and 256 share no factor,
    // all 256 values pass before the pattern repeats.
    for (int i = 0; i < 2500; ++i) bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(WriteBytes(path, bytes));
    // Old contents must be replaced, not added to: appending would give 2503 bytes.
    std::vector<char> read{'o', 'l', 'd'};
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_EQ(read.size(), 2500u);
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
}

TEST_F(FilesTest, ReadWholeFileOfAnEmptyFileClearsTheBytes) {
    std::wstring path = scratch_ / L"empty";
    // A null pointer is accepted with size 0, and the file is still created, or the read below
    // would fail.
    ASSERT_TRUE(WriteWholeFile(path, nullptr, 0));
    std::vector<char> read{'o', 'l', 'd'};
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(FilesTest, MissingFilesFailWithoutHarm) {
    std::wstring missing = scratch_ / L"missing.cfg";
    std::vector<char> read;
    EXPECT_FALSE(ReadWholeFile(missing, read));
    EXPECT_FALSE(File::Open(missing, FileMode::Read).IsOpen());
    // Writing creates the file but not the folder above it.
    EXPECT_FALSE(WriteWholeFile(scratch_ / L"no-such-folder" + kPathSeparator + L"x", "x", 1));
    EXPECT_FALSE(File::Open(L"", FileMode::Read).IsOpen());
}

TEST_F(FilesTest, WriteTruncatesAnExistingFile) {
    std::wstring path = scratch_ / L"shrinks";
    ASSERT_TRUE(WriteBytes(path, "a much longer first text"));
    // Without truncation these 5 bytes would cover the start of the first text and leave its other
    // 19 behind.
    ASSERT_TRUE(WriteBytes(path, "short"));
    EXPECT_EQ(ReadBytes(path), "short");
}

TEST_F(FilesTest, AFileDoesOnlyWhatItsModeAllows) {
    std::wstring path = scratch_ / L"modes";
    ASSERT_TRUE(WriteBytes(path, "abc"));
    char buffer[4];
    File reader = File::Open(path, FileMode::Read);
    EXPECT_FALSE(reader.Write("x", 1));
    EXPECT_EQ(reader.Read(buffer, 0), 0u);
    File writer = File::Open(path, FileMode::Write);
    EXPECT_EQ(writer.Read(buffer, sizeof buffer), 0u);
    // Null is fine when there is nothing to write, but refused as soon as a byte is asked for.
    EXPECT_TRUE(writer.Write(nullptr, 0));
    EXPECT_FALSE(writer.Write(nullptr, 1));
    File closed;
    EXPECT_EQ(closed.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(closed.Write("x", 1));
}

TEST_F(FilesTest, MovingAFileMovesItsHandle) {
    std::wstring path = scratch_ / L"moved";
    File first = File::Open(path, FileMode::Write);
    ASSERT_TRUE(first.IsOpen());
    File second = std::move(first);
    // The moved-from object is read on purpose: it must no longer own the handle, or two objects
    // would close it.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(second.Write("kept", 4));
    File third;
    third = std::move(second);
    EXPECT_FALSE(second.IsOpen());
    third.Close();
    EXPECT_FALSE(third.IsOpen());
    third.Close();  // twice is harmless
    EXPECT_EQ(ReadBytes(path), "kept");
}

// Each file system call failing in turn: the whole-file helpers say so, and
// a read error is never taken for the end of the file.
TEST_F(FilesTest, EveryFailingFileCallIsReported) {
    using Call = test::FileCallFaults::Call;
    std::wstring path = scratch_ / L"faults.bin";
    ASSERT_TRUE(WriteBytes(path, std::string(5000, 'x')));
    for (Call call : {Call::Open, Call::Read, Call::Write, Call::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        test::FileCallFaults faults;
        faults.Fail(call);
        std::vector<char> read;
        bool readable = call != Call::Open && call != Call::Read;
        EXPECT_EQ(ReadWholeFile(path, read), readable);
        File direct = File::Open(path, FileMode::ReadDirect);
        read.assign(5001, '\0');
        const std::size_t got = direct.Read(read.data(), read.size());
        EXPECT_EQ(got == 5000 && !direct.ReadFailed(), readable);
        bool writable = call == Call::Read;
        EXPECT_EQ(WriteWholeFile(scratch_ / L"written.bin", "data", 4), writable);
        EXPECT_EQ(WriteWholeFile(scratch_ / L"written.txt", "a\nb", 3, FileMode::WriteText), writable);
    }
}

TEST_F(FilesTest, AReadErrorIsToldFromTheEnd) {
    std::wstring path = scratch_ / L"short.bin";
    ASSERT_TRUE(WriteBytes(path, "abc"));
    char buffer[8];
    File file = File::Open(path, FileMode::Read);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    // Read returns 0 both at the end and on an error; only ReadFailed tells them apart.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(file.ReadFailed());
    EXPECT_TRUE(file.Close());

    test::FileCallFaults faults;
    faults.Fail(test::FileCallFaults::Call::Read);
    File failing = File::Open(path, FileMode::Read);
    EXPECT_EQ(failing.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(failing.ReadFailed());
}

// The package scan reads each file whole in few reads, straight from the system.
TEST_F(FilesTest, ADirectReadGivesEveryByteAndTellsTheEnd) {
    std::string bytes;
    while (bytes.size() < 70000) bytes += AllByteValues();  // past any stream's buffer
    std::wstring path = scratch_ / L"direct.bin";
    ASSERT_TRUE(WriteBytes(path, bytes));
    File file = File::Open(path, FileMode::ReadDirect);
    ASSERT_TRUE(file.IsOpen());
    std::string read(bytes.size() + 1, '\0');
    EXPECT_EQ(file.Read(read.data(), 10), 10u);
    EXPECT_EQ(file.Read(read.data() + 10, read.size() - 10), bytes.size() - 10);
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(file.Read(read.data(), 1), 0u);
    EXPECT_FALSE(file.ReadFailed());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Flush());
    EXPECT_TRUE(file.Close());
}

// A folder opens on POSIX but gives no bytes; Windows does not open it.
TEST_F(FilesTest, ADirectReadOfAFolderOrAMissingFileGivesNothing) {
    for (const std::wstring& path : {scratch_.Path(), scratch_ / L"missing.bin"}) {
        File file = File::Open(path, FileMode::ReadDirect);
        char buffer[8];
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u) << WideToUtf8(path);
        if (file.IsOpen()) {
            EXPECT_TRUE(file.ReadFailed()) << WideToUtf8(path);
        }
    }
    File missing = File::Open(scratch_ / L"missing.bin", FileMode::ReadDirect);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(FilesTest, AFailedCloseFailsTheWrite) {
    test::FileCallFaults faults;
    faults.Fail(test::FileCallFaults::Call::Close);
    File file = File::Open(scratch_ / L"closing.bin", FileMode::Write);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("x", 1));
    // The write above reported success, so a caller that ignores the result of Close would miss
    // this failure. The handle is given up all the same.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());  // nothing left to close
}

}  // namespace
}  // namespace rvx::platform
