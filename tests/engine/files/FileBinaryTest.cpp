/*
 * Tests FileBinary, a reader and writer over either a disk file or a memory buffer, through its
 * public calls only. Counting fills buffers whose bytes depend on their position. Memory wraps
 * such a buffer as a read-only file named "mem". ErrorText turns a thrown FileError into its
 * message so that each expectation can compare plain text. The tests cover how Seek clamps, short
 * and failing reads, the little-endian layout of typed values and strings, checks on counts read
 * from a file, open failures, and how write errors come out of Write, Flush, Close and the
 * destructor; the tests that use /dev/full skip themselves where that device is absent.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "support/TempFolder.h"

namespace CorvantisEngine {
namespace {

// Byte i gets the low 8 bits of i * 7 + i / 256, so a read from the wrong offset shows up. The i
// >> 8 term stops the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256 is 1793
// truncated, which is 1.
std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  }
  return bytes;
}

// Builds a read-only file over the caller's bytes under the fixed name "mem", which is why the
// expected error messages below quote "mem". The size is cast to 32 bits, so buffers must stay
// under 4 GiB.
std::unique_ptr<FileBinary> Memory(const std::vector<std::uint8_t>& bytes) {
  return std::make_unique<FileBinary>(nullptr, "mem", false, false, true,
                                      static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

// Runs action and returns the message of the FileError it throws, or "(no FileError)" if it
// returns normally. An exception of any other type passes through to the test.
std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileError& error) {
    return error.GetMessage();
  }
  return "(no FileError)";
}

// One Seek case: a file of size bytes is placed at start, then seeked by offset from origin.
// position is where the file must end up, and exact is whether Seek must report that it landed
// without clamping.
struct SeekRow {
  std::uint32_t size;
  std::uint32_t start;
  std::uint32_t origin;
  std::int32_t offset;
  std::uint32_t position;
  bool exact;
  const char* why;
};

// Origin 0 counts from the start, 1 counts backwards from the end and 2 from the current position.
// A read-only file clamps each result into 0 to size - 1, or to 0 when empty, and returns false
// when it clamped. For example, origin 1 with offset 100 in a 100-byte file gives 100 - 100 = 0,
// which is exact, while offset 101 gives -1 and clamps to 0.
const SeekRow kSeekRows[] = {
    {100, 0, 0, 99, 99, true, "last byte from the start"},
    {100, 0, 0, 100, 99, false, "one past the end clamps"},
    {100, 50, 0, -1, 0, false, "negative from the start clamps to 0"},
    {100, 0, 1, 0, 99, false, "end itself clamps to the last byte"},
    {100, 0, 1, 1, 99, true, "one before the end"},
    {100, 0, 1, 100, 0, true, "start from the end"},
    {100, 0, 1, 101, 0, false, "before the start from the end"},
    {100, 0, 1, -5, 99, false, "beyond the end from the end"},
    {100, 10, 2, 5, 15, true, "forward from current"},
    {100, 10, 2, -11, 0, false, "backward past the start"},
    {100, 10, 2, 0x7FFFFFFF, 99, false, "huge forward offset does not wrap"},
    {0, 0, 0, 0, 0, true, "empty file: 0 is exact"},
    {0, 0, 0, 5, 0, false, "empty file clamps to 0"},
    {0, 0, 1, 0, 0, true, "empty file from the end lands on 0"},
    {0, 0, 2, -3, 0, false, "empty file backwards"},
};

// Each row gets a fresh file, so no position carries over. The first Seek places the file at the
// row's start from origin 0, and its own result is not checked.
TEST(FileBinarySeek, Table) {
  for (const SeekRow& row : kSeekRows) {
    const auto bytes = Counting(row.size);
    auto memory = Memory(bytes);
    memory->Seek(0, static_cast<std::int32_t>(row.start));
    EXPECT_EQ(memory->Seek(row.origin, row.offset), row.exact) << row.why;
    // The position is checked even when Seek returned false, because a clamped seek still moves
    // the file.
    EXPECT_EQ(memory->GetPosition(), row.position) << row.why;
  }
}

// A file above the memory limit stays on disk; every seek must leave the handle where the tracked
// position is, so the next read returns the bytes at that position.
TEST(FileBinarySeek, OnDemandFileReadsFollowTheClampedPosition) {
  testsupport::TempFolder temp;
  // Larger than kMemoryLimit, so a plain open keeps the file on disk and every read goes through
  // the handle.
  const std::uint32_t size = FileBinary::kMemoryLimit + 4096;
  const auto bytes = Counting(size);
  temp.Write("big.bin", bytes);
  // The arguments, as these tests use them: message log, path, open for writing, preload into
  // memory, read from a memory buffer, buffer size, buffer data. Here nothing is preloaded.
  FileBinary file(nullptr, temp.Win("big.bin"), false, false, false, 0, nullptr);
  ASSERT_TRUE(file.HasOpenHandle());
  ASSERT_FALSE(file.IsInMemory());
  ASSERT_EQ(file.GetSize(), size);

  struct Step {
    std::uint32_t origin;
    std::int32_t offset;
  };
  // The steps mix the three origins with offsets past either end. Offset size + 50 from the start
  // clamps to the last byte, and size + 1 from the end clamps to 0. {1, 0} lands on the last byte,
  // so that step's read returns a single byte.
  const Step steps[] = {{0, 5000000},
                        {2, -100},
                        {1, 10},
                        {1, 0},
                        {0, static_cast<std::int32_t>(size) + 50},
                        {2, -3000000},
                        {1, static_cast<std::int32_t>(size) + 1},
                        {2, 1234567}};
  for (const Step& step : steps) {
    file.Seek(step.origin, step.offset);
    const std::uint32_t at = file.GetPosition();
    std::uint8_t got[16] = {};
    std::uint32_t count = 0;
    file.Read(got, 16, &count);
    // After a seek the tracked position is at most size - 1, so at least one byte remains and the
    // read returns min(16, size - at) bytes. A handle left anywhere else would fail the byte
    // comparison below.
    ASSERT_EQ(count, std::min<std::uint32_t>(16, size - at));
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(got[i], bytes[at + i]) << "origin " << step.origin << " offset " << step.offset;
    }
  }

  // With preload set, the whole file is read into memory even above kMemoryLimit, and no handle
  // stays open.
  FileBinary preloaded(nullptr, temp.Win("big.bin"), false, true, false, 0, nullptr);
  EXPECT_TRUE(preloaded.IsInMemory());
  EXPECT_FALSE(preloaded.HasOpenHandle());
}

TEST(FileBinaryRead, ShortReadsDeliverWhatThereIs) {
  const auto bytes = Counting(100);
  auto file = Memory(bytes);
  file->Seek(0, 95);
  std::uint8_t got[10] = {};
  // count starts at 99, so the check below proves that Read overwrote it with the real count.
  std::uint32_t count = 99;
  file->Read(got, 10, &count);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(got[4], bytes[99]);
  // The position is 100, one past the last byte. A seek from the start could not reach it: it
  // would clamp to 99.
  EXPECT_EQ(file->GetPosition(), 100u);

  file->Seek(0, 95);
  // Without a count pointer a short read throws, yet the bytes that were there are still consumed:
  // the position is 100 again.
  EXPECT_EQ(ErrorText([&] { file->Read(got, 10); }), "Failed to read 10 bytes from \"mem\" file");
  EXPECT_EQ(file->GetPosition(), 100u);
  file->Read(got, 0);  // nothing asked, nothing thrown
  file->Read(got, 0, &count);
  EXPECT_EQ(count, 0u);
  // The requested size is printed as an unsigned decimal, 4294967295, not as -1.
  EXPECT_EQ(ErrorText([&] { file->Read(got, 0xFFFFFFFFu); }),
            "Failed to read 4294967295 bytes from \"mem\" file");

  auto empty = Memory({});
  EXPECT_EQ(ErrorText([&] {
              std::uint8_t b;
              empty->ReadByte(b);
            }),
            "Failed to read 1 bytes from \"mem\" file");
  // count is set to 7 first, so the check proves a read from an empty file resets it to 0 rather
  // than leaving it alone.
  count = 7;
  empty->Read(got, 4, &count);
  EXPECT_EQ(count, 0u);
}

TEST(FileBinaryLayout, TypedValuesAreLittleEndianAndRoundTrip) {
  testsupport::TempFolder temp;
  {
    // A file opened for writing. The braces end its life before the bytes are read back, and the
    // explicit Close comes before GetSize.
    FileBinary out(nullptr, temp.Win("typed.bin"), true, false, false, 0, nullptr);
    out.WriteByte(0xAB);
    out.WriteUInt(0x01020304u);
    out.WriteInt(-2);
    out.WriteFloat(1.5f);
    out.WriteUIntVector({7, 0xFFFFFFFFu});
    out.WriteUIntVector({});
    out.WriteWString(L"abc");
    out.WriteWString(L"");
    out.Close();
    // The sum is 41, the length of expected below. The two-value vector takes 12 bytes, a 4-byte
    // count plus 4 bytes per value, and the empty vector takes only its count.
    EXPECT_EQ(out.GetSize(), 1u + 4 + 4 + 4 + 12 + 4 + 9 + 3);
  }
  const std::string bytes = temp.Read("typed.bin");
  // The length 41 is passed explicitly because the literal holds zero bytes that would end a plain
  // C string early. The literal is split so that no hex escape takes in the characters after it.
  const std::string expected(
      "\xAB"
      "\x04\x03\x02\x01"
      "\xFE\xFF\xFF\xFF"
      "\x00\x00\xC0\x3F"
      "\x02\x00\x00\x00\x07\x00\x00\x00\xFF\xFF\xFF\xFF"
      "\x00\x00\x00\x00"
      "\x04\x61\x00\x62\x00\x63\x00\x00\x00"
      "\x01\x00\x00",
      41);
  EXPECT_EQ(bytes, expected);

  FileBinary in(nullptr, temp.Win("typed.bin"), false, false, false, 0, nullptr);
  std::uint8_t b;
  std::uint32_t u;
  std::int32_t i;
  float f;
  // list starts with three 9s, so the check shows that ReadUIntVector replaces the contents
  // instead of appending to them.
  std::vector<std::uint32_t> list{9, 9, 9};
  std::wstring w;
  in.ReadByte(b);
  in.ReadUInt(u);
  in.ReadInt(i);
  in.ReadFloat(f);
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(f, 1.5f);
  in.ReadUIntVector(list);
  EXPECT_EQ(list, (std::vector<std::uint32_t>{7, 0xFFFFFFFFu}));
  in.ReadUIntVector(list);
  EXPECT_TRUE(list.empty());
  in.ReadWString(w);
  EXPECT_EQ(w, L"abc");
  // w still holds "abc" at this point, so an empty result proves that the read clears it.
  in.ReadWString(w);
  EXPECT_EQ(w, L"");
}

TEST(FileBinaryLayout, StringsStopAtTheirFirstZero) {
  // Length-prefixed strings. The first claims 5 bytes, "ab", a zero and "cd"; ReadString keeps
  // only "ab" but consumes all 5, so the next length byte, 3, is read in step. The wide string's 3
  // two-byte characters are q, zero and r, which yields "q".
  auto file = Memory({5, 'a', 'b', 0, 'c', 'd', 3, 'x', 'y', 'z', 3, 'q', 0, 0, 0, 'r', 0});
  std::string s;
  file->ReadString(s);
  EXPECT_EQ(s, "ab");
  file->ReadString(s);
  EXPECT_EQ(s, "xyz") << "no terminator: all n bytes";
  std::wstring w;
  file->ReadWString(w);
  EXPECT_EQ(w, L"q");
}

TEST(FileBinaryLayout, LongWideStringsAreCutToStayReadable) {
  testsupport::TempFolder temp;
  // Collects records, so the test can count what the writer logs.
  MessageManager log("test", 0, 0, "", "");
  const std::wstring longText(300, L'x');
  {
    FileBinary out(&log, temp.Win("w.bin"), true, false, false, 0, nullptr);
    out.WriteWString(longText);
    // 254 characters fit as they are, so only the 300-character string logs the single warning
    // checked below.
    out.WriteWString(std::wstring(254, L'y'));
    out.WriteByte(0x5A);
  }
  ASSERT_EQ(log.GetRecordCount(), 1);
  EXPECT_EQ(log.GetRecord(0).type, LogRecord::kWarning);
  FileBinary in(nullptr, temp.Win("w.bin"), false, false, false, 0, nullptr);
  std::wstring w;
  in.ReadWString(w);
  // The 300-character string comes back as its first 254 characters.
  EXPECT_EQ(w, std::wstring(254, L'x'));
  in.ReadWString(w);
  EXPECT_EQ(w, std::wstring(254, L'y'));
  std::uint8_t tail = 0;
  in.ReadByte(tail);
  EXPECT_EQ(tail, 0x5A) << "what follows the strings is still in step";
}

// Counts read from a file are checked against what remains before anything is allocated.
TEST(FileBinaryLayout, HostileCountsAreFileErrors) {
  struct Row {
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Each row starts with a little-endian element count, and the message gives the bytes asked for,
  // four per element. 0xFFFFFFFF elements need 17179869180 bytes. 0x40000000 elements need
  // 4294967296, which shows the product is not cut to 32 bits. 2 elements need 8 bytes, but only 4
  // follow. Two bytes are too few for the count itself, so 4 are asked for.
  const Row rows[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF}, "Failed to read 17179869180 bytes from \"mem\" file"},
      {{0x00, 0x00, 0x00, 0x40, 1, 2, 3, 4}, "Failed to read 4294967296 bytes from \"mem\" file"},
      {{0x02, 0x00, 0x00, 0x00, 1, 2, 3, 4}, "Failed to read 8 bytes from \"mem\" file"},
      {{0x02, 0x00}, "Failed to read 4 bytes from \"mem\" file"},
  };
  for (const Row& row : rows) {
    auto file = Memory(row.bytes);
    std::vector<std::uint32_t> list{1};
    EXPECT_EQ(ErrorText([&] { file->ReadUIntVector(list); }), row.message);
  }
  // The wide string claims 10 characters, which is 20 bytes at two bytes each, but only two bytes
  // follow the length.
  auto truncated = Memory({10, 'a', 0});
  std::wstring w;
  EXPECT_EQ(ErrorText([&] { truncated->ReadWString(w); }), "Failed to read 20 bytes from \"mem\" file");
}

TEST(FileBinaryOpen, FailuresNameThePathAsGiven) {
  testsupport::TempFolder temp;
  // A folder at this name checks that a folder cannot be opened as a file, either for reading or
  // for writing.
  std::filesystem::create_directories(temp.Host("folder"));
  const std::string missing = temp.Win("missing.bin");
  EXPECT_EQ(ErrorText([&] { FileBinary(nullptr, missing, false, false, false, 0, nullptr); }),
            "Failed to open \"" + missing + "\" file");
  const std::string folder = temp.Win("folder");
  EXPECT_EQ(ErrorText([&] { FileBinary(nullptr, folder, false, false, false, 0, nullptr); }),
            "Failed to open \"" + folder + "\" file")
      << "a folder is not a file";
  EXPECT_EQ(ErrorText([&] { FileBinary(nullptr, folder, true, false, false, 0, nullptr); }),
            "Failed to open \"" + folder + "\" file");
  // Opening for writing does not create missing folders. The error quotes the path in the Windows
  // form it was passed in.
  EXPECT_EQ(
      ErrorText([&] { FileBinary(nullptr, temp.Win("no\\such\\dir.bin"), true, false, false, 0, nullptr); }),
      "Failed to open \"" + temp.Win("no\\such\\dir.bin") + "\" file");
}

TEST(FileBinaryWrite, ReadFilesRefuseWritesAndWritesTrackTheSize) {
  testsupport::TempFolder temp;
  temp.Write("r.bin", std::string("abc"));
  FileBinary in(nullptr, temp.Win("r.bin"), false, false, false, 0, nullptr);
  std::uint32_t written = 9;
  // Writing to a file opened for reading writes nothing. With a count pointer it reports 0 and
  // does not throw; without one it throws.
  in.Write("x", 1, &written);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(ErrorText([&] { in.Write("x", 1); }),
            "Failed to write 1 bytes from \"" + temp.Win("r.bin") + "\" file");

  FileBinary out(nullptr, temp.Win("w.bin"), true, false, false, 0, nullptr);
  out.Write("hello", 5);
  // Origin 0, offset 1: the "E" overwrites the second byte, giving "hEllo" without growing the
  // file.
  EXPECT_TRUE(out.Seek(0, 1));
  out.Write("E", 1);
  EXPECT_EQ(out.GetSize(), 5u);
  EXPECT_EQ(out.GetPosition(), 2u);
  // In a written file, origin 1 with offset 0 is the size itself, 5, not the last byte as in a
  // read file, so the next write appends.
  EXPECT_TRUE(out.Seek(1, 0)) << "the end is where a written file goes on";
  out.Write("!", 1);
  // Offset 9 is past the size of 6, so it clamps to 6 and returns false.
  EXPECT_FALSE(out.Seek(0, 9));
  EXPECT_EQ(out.GetPosition(), 6u);
  out.Close();
  out.Close();  // a second close is harmless
  EXPECT_EQ(temp.Read("w.bin"), "hEllo!");
}

TEST(FileBinaryWrite, FailedFlushIsReportedByCloseAndOnlyLoggedByTheDestructor) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full";
  }
  MessageManager log("test", 0, 0, "", "");
  {
    FileBinary out(&log, "/dev/full", true, false, false, 0, nullptr);
    out.Write("abc", 3);  // buffered by the C library
    // Close flushes, and the disk's refusal comes out of Close as a FileError.
    EXPECT_EQ(ErrorText([&] { out.Close(); }), "Failed to write 3 bytes from \"/dev/full\" file");
  }
  // Close has already thrown, so the destructor has nothing left to report.
  EXPECT_EQ(log.GetRecordCount(), 0);
  {
    FileBinary out(&log, "/dev/full", true, false, false, 0, nullptr);
    // This time there is no Close: the destructor flushes, fails, and logs one error record
    // instead of throwing.
    out.Write("abc", 3);
  }  // no exception leaves the destructor
  ASSERT_EQ(log.GetRecordCount(), 1);
  EXPECT_EQ(log.GetRecord(0).type, LogRecord::kError);
}

// Flush reports a refused write at once, before Close, and does nothing for files that are not written.
TEST(FileBinaryWrite, FlushReportsWhatTheDiskRefused) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full";
  }
  FileBinary out(nullptr, "/dev/full", true, false, false, 0, nullptr);
  out.Write("abc", 3);
  // Flush(false) already raises the refused write, before any Close.
  EXPECT_EQ(ErrorText([&] { out.Flush(false); }), "Failed to write 3 bytes from \"/dev/full\" file");
  const std::string bytes = "xyz";
  FileBinary in(nullptr, "memory", false, false, true, 3, bytes.data());
  // A file over a memory buffer has nothing to flush, so Flush(true) returns without throwing.
  in.Flush(true);

  testsupport::TempFolder temp;
  FileBinary file(nullptr, temp.Win("synced.bin"), true, false, false, 0, nullptr);
  file.Write("abc", 3);
  file.Flush(true);
  // The bytes are read back while file is still open.
  EXPECT_EQ(temp.Read("synced.bin"), "abc") << "on the disk before the file is closed";
}

// A write the system refused carries the system's own error number, taken where it failed, so that
// the player can be told why; a failure that is not the system's carries none.
TEST(FileBinaryWrite, ARefusedWriteCarriesTheSystemsError) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full";
  }
  testsupport::TempFolder temp;
  // A regular file named "file", so opening "file\\w.bin" below it fails with ENOTDIR.
  temp.Write("file", "x");
  // Like ErrorText, but returns GetSystemError. It returns -1 when nothing was thrown, a value no
  // row expects, 0 included.
  const auto errorOf = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const FileError& error) {
      return error.GetSystemError();
    }
    return -1;
  };
  MessageManager log("test", 0, 0, "", "");
  // One MiB, so the data cannot all wait in the C library's buffer and the full disk refuses it
  // during Write itself.
  const std::string big(1 << 20, 'x');
  const struct {
    const char* what;
    std::function<void()> action;
    int error;
  } rows[] = {
      {"opened below a file",
       [&] { FileBinary(nullptr, temp.Win("file\\w.bin"), true, false, false, 0, nullptr); }, ENOTDIR},
      {"closed on a full disk",
       [] {
         FileBinary out(nullptr, "/dev/full", true, false, false, 0, nullptr);
         out.Write("abc", 3);
         out.Close();
       },
       ENOSPC},
      {"flushed on a full disk",
       [] {
         FileBinary out(nullptr, "/dev/full", true, false, false, 0, nullptr);
         out.Write("abc", 3);
         out.Flush(false);
       },
       ENOSPC},
      {"written past the C library's buffer on a full disk",
       [&] {
         FileBinary out(&log, "/dev/full", true, false, false, 0, nullptr);
         out.Write(big.data(), static_cast<std::uint32_t>(big.size()));
       },
       ENOSPC},
      {"read past its end (no system error)",
       [] {
         const std::string bytes = "xyz";
         FileBinary in(nullptr, "memory", false, false, true, 3, bytes.data());
         char got[8];
         // A read past the end of a 3-byte buffer without a count throws a FileError whose system
         // error is 0.
         in.Read(got, 8);
       },
       0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(errorOf(row.action), row.error) << row.what;
  }
}

}  // namespace
}  // namespace CorvantisEngine
