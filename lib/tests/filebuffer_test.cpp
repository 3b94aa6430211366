/*
 * Checks TFileBuffer's record reads and writes on real files, with buffers of 16, 4096 and 8192
 * bytes so that end of file and refills fall at known offsets. A test prepares a file through
 * ScratchDir, opens it with a record size and a mode, moves records, and compares bytes. Written
 * data is looked at on disk after Close or destruction, because records may wait in the buffer
 * until then.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "lib/filebuffer.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using test::CountPauses;
using test::ScratchDir;

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0, but byte
// 256 is (1792 + 1) & 0xFF = 1. Data taken from a wrong block therefore compares unequal.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  return s;
}

TEST(TFileBuffer, EmptyFileIsAtItsEndAtOnce) {
  ScratchDir dir;
  dir.Write("f", "");
  TFileBuffer b(8192);
  ASSERT_TRUE(b.Open(dir.Path("f"), 8, 1, 66));
  EXPECT_TRUE(b.EndOfFile());
}

TEST(TFileBuffer, ExactMultipleOfTheBufferEndsRightAfterTheLastRecord) {
  ScratchDir dir;
  const std::string data = Pattern(4096 * 2);
  dir.Write("f", data);
  TFileBuffer b(4096);
  ASSERT_TRUE(b.Open(dir.Path("f"), 8, 1, 66));
  std::string back;
  std::uint8_t rec[8];
  // 8192 bytes are 1024 records. If EndOfFile turned true one record late, the read inside the
  // loop would fail.
  while (!b.EndOfFile()) {
    ASSERT_TRUE(b.ReadRecord(rec));
    back.append(reinterpret_cast<char*>(rec), 8);
  }
  EXPECT_EQ(back, data);
}

TEST(TFileBuffer, ShortLastRecordCopiesWhatIsLeft) {
  ScratchDir dir;
  dir.Write("f", "0123456789");
  TFileBuffer b(8192);
  ASSERT_TRUE(b.Open(dir.Path("f"), 8, 1, 66));
  std::uint8_t rec[8];
  EXPECT_TRUE(b.ReadRecord(rec));
  // The dashes show which bytes the short read leaves alone: two bytes remain after the first
  // record, so positions 2 to 7 keep theirs.
  std::fill(std::begin(rec), std::end(rec), '-');
  EXPECT_FALSE(b.ReadRecord(rec));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), "89------");
  EXPECT_TRUE(b.EndOfFile());
}

TEST(TFileBuffer, RecordStraddlingTheWindowArrivesWhole) {
  ScratchDir dir;
  const std::string data = Pattern(121 * 200);
  dir.Write("f", data);
  TFileBuffer b(8192);
  ASSERT_TRUE(b.Open(dir.Path("f"), 121, 1, 66));
  std::vector<std::uint8_t> rec(121);
  for (int i = 1; i <= 200; ++i) {
    ASSERT_TRUE(b.ReadRecord(rec.data())) << i;
    ASSERT_EQ(std::string(rec.begin(), rec.end()), data.substr((i - 1) * 121, 121)) << i;
    // Record 68 covers bytes 8107 to 8227 and so runs past the first 8192-byte window.
    if (i == 68) {
      EXPECT_EQ(b.BufStart(), 67 * 121);  // refilled at the record's start
    }
  }
  EXPECT_TRUE(b.EndOfFile());
}

TEST(TFileBuffer, FiveHundredWrittenRecordsLandInOrder) {
  ScratchDir dir;
  const std::string data = Pattern(21 * 500);
  {
    TFileBuffer b(8192);
    ASSERT_TRUE(b.Open(dir.Path("f"), 21, 4, 66));
    for (int i = 0; i < 500; ++i) b.WriteRecord(data.data() + i * 21);
    b.Close();
    // The loop looks at no result, so a failed write would show up here.
    EXPECT_EQ(b.FirstError(), 0);
  }
  EXPECT_EQ(dir.Read("f"), data);  // the 391st record crosses the 8192-byte boundary
}

TEST(TFileBuffer, DestructionWritesPendingRecords) {
  ScratchDir dir;
  {
    TFileBuffer b(4096);
    ASSERT_TRUE(b.Open(dir.Path("f"), 8, 4, 66));
    // There is no Close: the destructor at the end of the block has to flush.
    b.WriteRecord("ABCDEFGH");
  }
  EXPECT_EQ(dir.Read("f"), "ABCDEFGH");
}

TEST(TFileBuffer, OpenModes) {
  ScratchDir dir;
  TFileBuffer b(4096);
  // 2 on a missing name creates it empty.
  ASSERT_TRUE(b.Open(dir.Path("new"), 8, 2, 66));
  EXPECT_TRUE(b.EndOfFile());
  b.Close();
  EXPECT_TRUE(dir.Exists("new"));
  // 4 truncates.
  dir.Write("old", "0123456789");
  ASSERT_TRUE(b.Open(dir.Path("old"), 8, 4, 66));
  b.Close();
  EXPECT_EQ(dir.Read("old"), "");
  // 3 appends.
  dir.Write("app", "01234567");
  ASSERT_TRUE(b.Open(dir.Path("app"), 8, 3, 66));
  b.WriteRecord("ABCDEFGH");
  b.Close();
  EXPECT_EQ(dir.Read("app"), "01234567ABCDEFGH");
  // 0 and 5 are no modes; 1 on a missing file fails.
  EXPECT_FALSE(b.Open(dir.Path("app"), 8, 0, 66));
  EXPECT_FALSE(b.Open(dir.Path("app"), 8, 5, 66));
  EXPECT_FALSE(b.Open(dir.Path("missing"), 8, 1, 66));
  EXPECT_FALSE(b.IsOpen());
}

TEST(TFileBuffer, ModeTwoDoesNotRecreateAnEntryItCannotOpen) {
  ScratchDir dir;
  dir.MakeDir("d");
  CountPauses pauses;
  TFileBuffer b(4096);
  EXPECT_FALSE(b.Open(dir.Path("d"), 8, 2, 66));
  EXPECT_TRUE(dir.Exists("d"));
  // A directory counts as refused, not missing, so Open goes through its 30 paused attempts and
  // creates nothing.
  EXPECT_EQ(CountPauses::Count(), 30);
}

TEST(TFileBuffer, ReadAfterWriteSeesTheWrittenBytes) {
  ScratchDir dir;
  dir.Write("f", Pattern(100));
  TFileBuffer b(16);
  ASSERT_TRUE(b.Open(dir.Path("f"), 4, 1, 66));
  b.WriteRecord("WXYZ");
  std::uint8_t rec[4];
  // The write moved the position to 4, so this read returns bytes 4 to 7 of the old data.
  ASSERT_TRUE(b.ReadRecord(rec));
  b.Close();
  const std::string back = dir.Read("f");
  EXPECT_EQ(back.substr(0, 4), "WXYZ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 4), Pattern(100).substr(4, 4));
  EXPECT_EQ(back.size(), 100u);
}

TEST(TFileBuffer, ReadBlockOfTheLargestCountDeliversAtMostTheBuffer) {
  ScratchDir dir;
  dir.Write("f", Pattern(40));
  TFileBuffer b(16);
  ASSERT_TRUE(b.Open(dir.Path("f"), 1, 1, 66));
  std::uint8_t head[2];
  std::int32_t delivered = 0;
  b.ReadBlock(head, 2, delivered);
  ASSERT_EQ(delivered, 2);
  std::vector<std::uint8_t> block(16);
  // Two bytes are already consumed, so the 16 delivered are bytes 2 to 17. The huge count must
  // neither overflow nor overrun the block.
  b.ReadBlock(block.data(), INT32_MAX, delivered);
  EXPECT_EQ(delivered, 16);
  EXPECT_EQ(std::string(block.begin(), block.end()), Pattern(40).substr(2, 16));
}

}  // namespace
}  // namespace tav
