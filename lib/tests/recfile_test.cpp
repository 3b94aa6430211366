/*
 * Checks RecordFile, which works in records of a fixed size, and the Retry functions, which wrap
 * its calls and leave the outcome in LastIoResult. Positions and sizes count records, so a byte
 * offset is the record number times the size given to Open or Create. Writes are buffered, so the
 * tests read the bytes on disk after Close. Where pauses matter, CountPauses is set up before the
 * call, so that they are counted instead of slept through.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "lib/recfile.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using test::CountPauses;
using test::ScratchDir;

TEST(RecordFile, SizeIgnoresATrailingPartialRecord) {
  ScratchDir dir;
  dir.Write("f", std::string(1000, 'x'));
  RecordFile f(dir.Path("f"));
  ASSERT_EQ(f.Open(412), kOk);
  // Two records take 824 of the 1000 bytes. The remaining 176 are not a record, so Eof is true
  // after the second read and a third one fails.
  EXPECT_EQ(f.Size(), 2);
  std::vector<std::uint8_t> rec(412);
  int n = 0;
  while (!f.Eof()) {
    ASSERT_EQ(f.ReadRecord(rec.data()), kOk);
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(f.ReadRecord(rec.data()), kReadPastEnd);
}

TEST(RecordFile, EmptyFileIsAtItsEnd) {
  ScratchDir dir;
  dir.Write("f", "");
  RecordFile f(dir.Path("f"));
  ASSERT_EQ(f.Open(16), kOk);
  EXPECT_EQ(f.Size(), 0);
  EXPECT_TRUE(f.Eof());
}

TEST(RecordFile, OpenErrors) {
  ScratchDir dir;
  dir.MakeDir("d");
  RecordFile missing(dir.Path("nothing"));
  EXPECT_EQ(missing.Open(1), kNotFound);
  RecordFile missingDir(dir.Path("no/such/file"));
  // A missing parent directory gives the same code as a missing file.
  EXPECT_EQ(missingDir.Open(1), kNotFound);
  RecordFile isDir(dir.Path("d"));
  EXPECT_EQ(isDir.Open(1), kAccessDenied);
  // 300 characters are more than the usual limit of 255 for one name, which is reported
  // differently from a missing file.
  RecordFile tooLong(dir.Path(std::string(300, 'n')));
  EXPECT_EQ(tooLong.Open(1), kPathNotFound);
  RecordFile notOpen;
  std::uint8_t b = 0;
  EXPECT_EQ(notOpen.ReadRecord(&b), kNotOpen);
}

TEST(RecordFile, FifoIsRefusedWithoutHanging) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0666), 0);
  RecordFile f(dir.Path("fifo"));
  // A plain open of a FIFO waits for the other end, so it has to be refused without blocking.
  EXPECT_EQ(f.Open(1), kAccessDenied);
  EXPECT_EQ(f.Create(1), kAccessDenied);
}

TEST(RecordFile, WritesReadBackInPlaceAndAcrossWindows) {
  ScratchDir dir;
  RecordFile f(dir.Path("f"));
  ASSERT_EQ(f.Create(21), kOk);
  std::vector<std::uint8_t> rec(21);
  // 10000 records make 210000 bytes. 65536 is no multiple of 21, so some records cross a window
  // boundary.
  for (int i = 0; i < 10000; ++i) {  // several 64 KiB windows
    for (std::size_t b = 0; b < rec.size(); ++b) rec[b] = static_cast<std::uint8_t>(i + b);
    ASSERT_EQ(f.WriteRecord(rec.data()), kOk);
  }
  EXPECT_EQ(f.Size(), 10000);
  // Overwrite record 5000 in place, as the lastread update does.
  ASSERT_EQ(f.Seek(5000), kOk);
  ASSERT_EQ(f.ReadRecord(rec.data()), kOk);
  rec[0] = 0xEE;
  // The read moved the position to 5001; without this second Seek the write would hit the next
  // record.
  ASSERT_EQ(f.Seek(5000), kOk);
  ASSERT_EQ(f.WriteRecord(rec.data()), kOk);
  ASSERT_EQ(f.Close(), kOk);

  const std::vector<std::uint8_t> bytes = dir.ReadBytes("f");
  ASSERT_EQ(bytes.size(), 210000u);
  EXPECT_EQ(bytes[5000 * 21], 0xEE);
  // The byte after the changed one still has its first value, 5001 & 0xFF = 137, so the rest of
  // the record was written back intact.
  EXPECT_EQ(bytes[5000 * 21 + 1], static_cast<std::uint8_t>(5000 + 1));
  EXPECT_EQ(bytes[9999 * 21 + 20], static_cast<std::uint8_t>(9999 + 20));
}

TEST(RecordFile, ReadExactlyKeepsTheBytesOfAShortRead) {
  ScratchDir dir;
  dir.Write("f", "abcdefghij");
  RecordFile f(dir.Path("f"));
  ASSERT_EQ(f.Open(4), kOk);
  std::vector<std::uint8_t> buf(12, '-');
  // Twelve bytes are asked for and ten exist. The call fails but still delivers the ten, and the
  // dashes mark what it left alone.
  EXPECT_EQ(f.ReadExactly(buf.data(), 3), kReadPastEnd);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "abcdefghij--");
  std::uint32_t got = 9;
  ASSERT_EQ(f.Seek(0), kOk);
  // The same request succeeds here, because ReadRecords reports the two whole records it got. The
  // 9 put in beforehand shows that the count is set.
  EXPECT_EQ(f.ReadRecords(buf.data(), 3, got), kOk);
  EXPECT_EQ(got, 2u);
}

TEST(RecordFile, TruncateCutsAtThePosition) {
  ScratchDir dir;
  dir.Write("f", std::string(100, 'x'));
  RecordFile f(dir.Path("f"));
  ASSERT_EQ(f.Open(10), kOk);
  ASSERT_EQ(f.Seek(3), kOk);
  // Position 3 with 10-byte records cuts the file to 30 bytes.
  ASSERT_EQ(f.Truncate(), kOk);
  EXPECT_EQ(f.Size(), 3);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_EQ(dir.Read("f").size(), 30u);
}

TEST(RecordFile, CreateWithModeOfKeepsTheReplacedFilesBits) {
  ScratchDir dir;
  dir.Write("users.dat", "x");
  ASSERT_EQ(::chmod(dir.Path("users.dat").c_str(), 0600), 0);
  RecordFile f(dir.Path("users.new"));
  ASSERT_EQ(f.Create(1, dir.Path("users.dat")), kOk);
  ASSERT_EQ(f.Close(), kOk);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("users.new").c_str(), &st), 0);
  // A usual creation mask would give 0644, so 0600 shows that the bits came from users.dat.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RecordFile, CreateWithAMissingModeSourceKeepsTheCreationMask) {
  ScratchDir dir;
  // The mask belongs to the whole process, so it is saved and put back. With 022 the new file gets
  // 0644.
  const mode_t mask = ::umask(022);
  RecordFile f(dir.Path("new"));
  ASSERT_EQ(f.Create(1, dir.Path("no-such-file")), kOk);
  ASSERT_EQ(f.Close(), kOk);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Retry, RefusedOpenMakesThirtyAttemptsWithAPauseAfterEach) {
  ScratchDir dir;
  dir.MakeDir("d");  // a directory where the file should be: code 5, even for root
  CountPauses pauses;
  // A value other than the 66 passed to RetryReset shows that the call puts the shared mode back.
  DefaultOpenMode = 2;
  RecordFile f(dir.Path("d"));
  EXPECT_FALSE(RetryReset(f, 1, 66));
  EXPECT_EQ(LastIoResult, kAccessDenied);
  EXPECT_EQ(CountPauses::Count(), 30);
  EXPECT_EQ(DefaultOpenMode, 2);
}

TEST(Retry, MissingFileFailsAtOnce) {
  ScratchDir dir;
  CountPauses pauses;
  RecordFile f(dir.Path("missing"));
  EXPECT_FALSE(RetryReset(f, 1, 66));
  EXPECT_EQ(LastIoResult, kNotFound);
  // A missing file is not retried, unlike the refused open above.
  EXPECT_EQ(CountPauses::Count(), 0);
}

TEST(Retry, SuccessNeedsNoPause) {
  ScratchDir dir;
  dir.Write("f", std::string(8, 'a'));
  CountPauses pauses;
  RecordFile f(dir.Path("f"));
  ASSERT_TRUE(RetryReset(f, 4, 66));
  EXPECT_EQ(LastIoResult, 0);
  // The file holds two records, so position 10 lies beyond them. The read that follows fails
  // without a retry.
  EXPECT_TRUE(RetrySeek(f, 10));  // beyond the end is allowed
  std::uint8_t rec[4];
  EXPECT_FALSE(RetryReadRecord(f, rec));
  EXPECT_EQ(LastIoResult, kReadPastEnd);
  EXPECT_EQ(CountPauses::Count(), 0);
}

TEST(Retry, RewriteAndReadWrite) {
  ScratchDir dir;
  RecordFile f(dir.Path("f"));
  ASSERT_TRUE(RetryRewrite(f, 2, 66));
  const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  std::int32_t n = 0;
  ASSERT_TRUE(RetryWrite(f, data, 3, n));
  EXPECT_EQ(n, 3);
  // Record 1 starts at byte 2, so reading two records gives 3, 4, 5, 6. The count n is in records,
  // not bytes.
  ASSERT_TRUE(RetrySeek(f, 1));
  std::uint8_t back[4] = {};
  ASSERT_TRUE(RetryRead(f, back, 2, n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[3], 6);
}

}  // namespace
}  // namespace tav
