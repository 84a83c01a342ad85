/*
 * These cases pin down how ReadFileToBinary and WriteBinaryToFile move bytes between files and
 * binaries: reads deliver the stored bytes unchanged, while writes put a carriage return before
 * every line feed. Test files are prepared and inspected with the platform's whole-file calls, so
 * the helpers are not checked against themselves. CBinary targets show the resulting content, and
 * RecordingBinary shows whether and how often SetData was called. The last case makes single kinds
 * of file call fail and checks the returned results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/file_call_faults.h"
#include "tests/support/scratch_folder.h"
#include "values/binary_file.h"
#include "values/strings.h"

namespace rvx {
namespace {

namespace pf = rvx::platform;

// A host-side binary: records how the helpers call it.
class RecordingBinary final : public IBinary {
public:
    RecordingBinary() = default;
    RecordingBinary(const char* data, unsigned int size) : data_(data), size_(size) {}

    const char* GetData() override { return data_; }
    unsigned int GetSize() override { return size_; }
    // Copies the bytes, so they stay readable after the caller's buffer is gone. Null data is
    // recorded as empty whatever the size, which keeps assign from reading past the empty literal.
    void SetData(const char* data, unsigned int size) override {
        ++setDataCalls;
        received.assign(data ? data : "", data ? size : 0);
    }

    int setDataCalls = 0;
    std::string received;

private:
    const char* data_ = nullptr;
    unsigned int size_ = 0;
};

// Files named after the running case, by relative names in a current
// directory of the case's own (a scratch folder, removed afterwards).
class BinaryFileTest : public ::testing::Test {
protected:
    // The folder and the directory change happen in member initialisers, where a fatal assertion
    // cannot be used, so their success is checked here before the case runs.
    void SetUp() override {
        ASSERT_TRUE(scratch_.Created());
        ASSERT_TRUE(inScratch_.Entered());
    }

    // The same suffix gives the same name within one case, so a case that needs several files at
    // once must vary it.
    std::wstring PathFor(const std::wstring& suffix) {
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return L"values_" + pf::Utf8ToWide(test) + suffix;
    }

    std::wstring FileWith(const std::string& bytes, const std::wstring& suffix = L".bin") {
        std::wstring path = PathFor(suffix);
        EXPECT_TRUE(pf::WriteWholeFile(path, bytes.data(), bytes.size()));
        return path;
    }

    static std::string Contents(const std::wstring& path) {
        std::vector<char> bytes;
        EXPECT_TRUE(pf::ReadWholeFile(path, bytes)) << pf::WideToUtf8(path);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    pf::test::ScratchFolder scratch_;
    // Must stay below scratch_: it needs that folder's path when constructed, and being destroyed
    // first it leaves the folder before the folder is removed. Windows refuses to remove a current
    // directory.
    pf::test::CurrentDirectoryIn inScratch_{scratch_.Path()};
};

// The i / 256 term keeps blocks distinguishable. With i * 7 alone the bytes would repeat every
// 256, and swapped 1024-byte chunks would compare equal; with it, byte 0 is 0 and byte 1024 is
// (7168 + 4) & 0xFF = 4.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

std::string Bytes(CBinary& binary) {
    // A std::string must not be built from a null pointer, so a binary without data reads as
    // empty.
    return binary.GetData() ? std::string(binary.GetData(), binary.GetSize()) : std::string();
}

TEST_F(BinaryFileTest, ReadsWholeFileInOrderAcrossChunkBoundaries) {
    // Sizes just below, at and just above 1024, then two full chunks and two with a remainder of
    // 452. Even the longer files must arrive in a single SetData call.
    for (std::size_t size : {1u, 1023u, 1024u, 1025u, 2048u, 2500u}) {
        SCOPED_TRACE(size);
        std::string bytes = Pattern(size);
        RecordingBinary target;
        ReadFileToBinary(&target, FileWith(bytes, L"_" + std::to_wstring(size) + L".bin"));
        EXPECT_EQ(target.setDataCalls, 1);
        EXPECT_EQ(target.received.size(), size);
        EXPECT_TRUE(target.received == bytes);
    }
}

TEST_F(BinaryFileTest, ReadKeepsCarriageReturnsAsStored) {
    CBinary target;
    ReadFileToBinary(&target, FileWith("a\r\nb\n"));
    // All five bytes must arrive; a text-mode read on Windows would drop the carriage return and
    // give four.
    EXPECT_EQ(Bytes(target), "a\r\nb\n");
}

TEST_F(BinaryFileTest, MissingFileLeavesTargetAsItWas) {
    CBinary target;
    target.SetData("keep", 4);
    ReadFileToBinary(&target, PathFor(L"_missing.bin"));
    EXPECT_EQ(Bytes(target), "keep");

    // CBinary shows only that the content is the same; the recorder proves that SetData was not
    // called at all.
    RecordingBinary host;
    ReadFileToBinary(&host, PathFor(L"_missing.bin"));
    EXPECT_EQ(host.setDataCalls, 0);
}

// Unlike a missing file, an empty one is a successful read: it replaces the old content and leaves
// a null pointer with size 0.
TEST_F(BinaryFileTest, ZeroByteFileEmptiesTarget) {
    CBinary target;
    target.SetData("old", 3);
    ReadFileToBinary(&target, FileWith(""));
    EXPECT_EQ(target.GetData(), nullptr);
    EXPECT_EQ(target.GetSize(), 0u);
}

TEST_F(BinaryFileTest, WritesLineFeedsAsCarriageReturnLineFeed) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string onDisk;
    };
    // A line feed gains a carriage return even if one precedes it, so the four bytes of CR LF
    // gains a CR become five. The explicit length 3 keeps the zero byte and the y after it, which
    // a plain literal would lose.
    const Case cases[] = {
        {"a LF b", "a\nb", "a\r\nb"},
        {"line feeds only", "\n\n", "\r\n\r\n"},
        {"CR LF gains a CR", "a\r\nb", "a\r\r\nb"},
        {"no line feed", "plain", "plain"},
        {"zero bytes kept", std::string("x\0y", 3), std::string("x\0y", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBinary source;
        source.SetData(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
        // Every case writes to the same path, so a shorter result must also replace a longer one:
        // three bytes follow the five of "plain".
        std::wstring path = PathFor(L".txt");
        WriteBinaryToFile(&source, path);
        EXPECT_TRUE(Contents(path) == c.onDisk);
    }
}

TEST_F(BinaryFileTest, WriteOfAnEmptyBinaryTruncatesTheFile) {
    std::wstring path = FileWith("old content");
    CBinary empty;
    WriteBinaryToFile(&empty, path);
    EXPECT_TRUE(pf::FileExists(path));
    EXPECT_EQ(Contents(path), "");
}

TEST_F(BinaryFileTest, RelativePathResolvesAgainstCurrentDirectory) {
    std::wstring name = PathFor(L".txt");
    CBinary source;
    source.SetData("here", 4);
    WriteBinaryToFile(&source, name);
    EXPECT_EQ(Contents(pf::WithTrailingSeparator(pf::CurrentDirectory()) + name), "here");
}

TEST_F(BinaryFileTest, WidePathWithNonAnsiCharactersRoundTrips) {
    // Cyrillic and CJK: outside any single-byte code page.
    std::wstring path = PathFor(L"_\u0416\u00e9\u4e2d.bin");
    CBinary source;
    source.SetData("wide", 4);
    WriteBinaryToFile(&source, path);
    ASSERT_TRUE(pf::FileExists(path));
    // The name reached the file system as given, not through a narrow code page.
    bool listed = false;
    // FileExists alone could succeed if writing and lookup altered the name in the same way; the
    // listing shows the name actually stored.
    for (const pf::DirectoryEntry& entry : pf::ListDirectory(pf::CurrentDirectory(), L"values_*.bin"))
        listed = listed || entry.name == path;
    EXPECT_TRUE(listed);

    CBinary target;
    ReadFileToBinary(&target, path);
    EXPECT_EQ(Bytes(target), "wide");
}

TEST_F(BinaryFileTest, NullBinariesDoNothing) {
    std::wstring path = FileWith("untouched");
    ReadFileToBinary(nullptr, path);
    WriteBinaryToFile(nullptr, path);
    EXPECT_EQ(Contents(path), "untouched");
}

TEST_F(BinaryFileTest, UnopenablePathWritesNothing) {
    std::wstring path = L"values_no_such_folder" + std::wstring(1, pf::kPathSeparator) + L"file.txt";
    CBinary source;
    source.SetData("x", 1);
    WriteBinaryToFile(&source, path);
    EXPECT_FALSE(pf::FileExists(path));
}

TEST_F(BinaryFileTest, HostBinaryWithSizeButNoDataDoesNotCrash) {
    RecordingBinary broken(nullptr, 5);
    std::wstring path = PathFor(L".txt");
    WriteBinaryToFile(&broken, path);
    // The file must exist and be empty: the size of 5 is not acted on without data, and Contents
    // would itself fail on a missing file.
    EXPECT_EQ(Contents(path), "");
}

// The host sees no difference, but the module's caller learns of every
// failure, and a failed read never hands the host part of a file.
TEST_F(BinaryFileTest, FailingFileCallsAreToldToTheCaller) {
    using Call = pf::test::FileCallFaults::Call;
    std::wstring readable = FileWith(Pattern(3000));
    CBinary source;
    source.SetData("a\nb", 3);
    EXPECT_TRUE(ReadFileToBinary(&source, readable));
    // The read above replaced the source's content with the 3000-byte pattern, so the short text
    // is set again before writing.
    source.SetData("a\nb", 3);
    EXPECT_TRUE(WriteBinaryToFile(&source, PathFor(L"_ok.txt")));
    for (Call call : {Call::Open, Call::Read, Call::Write, Call::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        // Lives for one pass of the loop, so just one kind of call fails at a time and the files
        // prepared above were written without faults.
        pf::test::FileCallFaults faults;
        faults.Fail(call);
        RecordingBinary target;
        // Reading needs neither Write nor a successful Close, since the bytes are complete by
        // then. Writing fails on Open, Write and Close, because a failed close can mean lost data,
        // and succeeds only when Read is the failing call.
        bool readSucceeds = call == Call::Write || call == Call::Close;
        EXPECT_EQ(ReadFileToBinary(&target, readable), readSucceeds);
        EXPECT_EQ(target.setDataCalls, readSucceeds ? 1 : 0);
        EXPECT_EQ(WriteBinaryToFile(&source, PathFor(L"_fault.txt")), call == Call::Read);
    }
    EXPECT_FALSE(ReadFileToBinary(nullptr, readable));
    EXPECT_FALSE(WriteBinaryToFile(nullptr, PathFor(L"_null.txt")));
}

}  // namespace
}  // namespace rvx
