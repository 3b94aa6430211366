/*
 * Gives record access to a file through one memory window, which holds either bytes read ahead or
 * one run of pending writes, never both. Reads and writes advance a logical position and reach the
 * system by offset, while the size is tracked in memory from the open on. Written bytes may stay
 * in the window until a read, a write elsewhere, a truncation, a sync or the close flushes them.
 * The retrying functions at the end repeat an operation while access is denied. The open mode, the
 * last result, the sleep function and the spare windows are process-wide and held without a lock.
 */
#include "lib/recfile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tav {

std::uint8_t DefaultOpenMode = 2;
// Set by Retry alone in this file; calling a RecordFile method directly leaves it unchanged.
std::int32_t LastIoResult = 0;

namespace {

SleepFunction g_sleep = &os::SleepMs;

// Windows of closed files, handed to the next file opened: a step that
// walks thousands of small files would otherwise allocate and free a
// window for each.
std::vector<std::vector<std::uint8_t>>& SpareWindows() {
  static std::vector<std::vector<std::uint8_t>> spare;
  return spare;
}

// Only the low two bits count: 66 & 3 is 2, so mode 66 opens for reading and writing, and 3 does
// the same.
os::Access AccessOf(std::uint8_t mode) {
  switch (mode & 3) {
    case 0:
      return os::Access::Read;
    case 1:
      return os::Access::Write;
    default:
      return os::Access::ReadWrite;
  }
}

}  // namespace

// Returns the function it replaces so that the caller can put it back. Retry calls the new one
// without testing it, so it must not be null.
SleepFunction SetRetrySleep(SleepFunction sleep) { return std::exchange(g_sleep, sleep); }

RecordFile::~RecordFile() { Close(); }

// Runs at the first read or write, not at the open, so a file that is only opened and closed needs
// no buffer.
void RecordFile::TakeWindow() {
  if (buf_.size() >= kWindow) return;
  auto& spare = SpareWindows();
  if (!spare.empty()) {
    buf_ = std::move(spare.back());
    spare.pop_back();
  }
  // Does nothing for a spare window, which already has full size; only a new one is allocated and
  // zeroed here.
  buf_.resize(kWindow);
}

void RecordFile::ReturnWindow() {
  bufLen_ = 0;
  if (buf_.size() < kWindow) return;
  auto& spare = SpareWindows();
  // At most four windows are kept for reuse; a further one is freed by the assignment below.
  if (spare.size() < 4) spare.push_back(std::move(buf_));
  buf_ = {};
}

IoCode RecordFile::Open(std::uint32_t recordSize) {
  Close();
  // A record size of 0 would make Size and ReadRecords divide by zero.
  recSize_ = std::max<std::uint32_t>(recordSize, 1);
  if (name_.size() > 4095) return kPathNotFound;
  const IoCode c = os::File::Open(name_, AccessOf(DefaultOpenMode), file_);
  if (c != kOk) return c;
  pos_ = 0;
  bufLen_ = 0;
  bufStart_ = 0;
  bufDirty_ = false;
  // Reads stop at this figure, so bytes appended later through another handle are not seen until
  // the file is reopened.
  size_ = file_.OpenedSize();
  return kOk;
}

IoCode RecordFile::Create(std::uint32_t recordSize, const std::string& modeOf) {
  Close();
  recSize_ = std::max<std::uint32_t>(recordSize, 1);
  if (name_.size() > 4095) return kPathNotFound;
  // A non-empty argument takes precedence over the stored modeOf_.
  const IoCode c = os::File::Create(name_, file_, modeOf.empty() ? modeOf_ : modeOf);
  if (c != kOk) return c;
  pos_ = 0;
  size_ = 0;
  bufLen_ = 0;
  bufStart_ = 0;
  bufDirty_ = false;
  return kOk;
}

// Leaves the window empty whatever the outcome. Clean bytes are simply dropped; pending bytes are
// written once and not kept after a failure, so the returned code is the only notice of their
// loss.
IoCode RecordFile::Flush() {
  if (!bufDirty_) {
    bufLen_ = 0;
    return kOk;
  }
  const std::size_t pending = bufLen_;
  std::size_t put = 0;
  const IoCode c = file_.PWrite(buf_.data(), pending, bufStart_, put);
  bufDirty_ = false;
  bufLen_ = 0;
  if (c != kOk) return c;
  return put == pending ? kOk : kDiskWriteError;
}

IoCode RecordFile::ReadBytes(std::uint8_t* to, std::size_t count, std::size_t& got) {
  got = 0;
  if (!file_.IsOpen()) return kNotOpen;
  if (bufDirty_) {
    if (const IoCode c = Flush(); c != kOk) return c;
  }
  TakeWindow();
  while (got < count) {
    const bool inWindow = pos_ >= bufStart_ && pos_ < bufStart_ + static_cast<std::int64_t>(bufLen_);
    // Reaching the end is not an error here: the code is success and the caller must compare `got`
    // with what it asked for.
    if (!inWindow && pos_ >= size_) return kOk;  // the end of the file: nothing to read
    if (!inWindow) {
      // Reads stop at the known end of the file, so that reaching it costs
      // no further call that finds nothing.
      const auto left = static_cast<std::size_t>(size_ - pos_);
      // Bytes the window still held have been copied by now, so only the remainder is measured.
      // This path makes a single call and leaves the window as it was.
      if (count - got >= kWindow) {  // large request: straight into the caller's buffer
        std::size_t n = 0;
        const IoCode c = file_.PRead(to + got, std::min(count - got, left), pos_, n);
        got += n;
        pos_ += static_cast<std::int64_t>(n);
        return c;
      }
      bufStart_ = pos_;
      // The window is refilled from the current position, even for a small request, so that the
      // following sequential reads are served from memory.
      const IoCode c = file_.PRead(buf_.data(), std::min(kWindow, left), bufStart_, bufLen_);
      if (c != kOk) {
        bufLen_ = 0;
        return c;
      }
      if (bufLen_ == 0) return kOk;  // end of file
    }
    const auto at = static_cast<std::size_t>(pos_ - bufStart_);
    const std::size_t n = std::min(count - got, bufLen_ - at);
    std::memcpy(to + got, buf_.data() + at, n);
    got += n;
    pos_ += static_cast<std::int64_t>(n);
  }
  return kOk;
}

IoCode RecordFile::WriteBytes(const std::uint8_t* from, std::size_t count) {
  if (!file_.IsOpen()) return kNotOpen;
  TakeWindow();
  // Pending bytes must be one run ending where this write starts.
  if (!bufDirty_ || pos_ != bufStart_ + static_cast<std::int64_t>(bufLen_)) {
    // Also discards read-ahead bytes. For example, 50 pending bytes starting at 100 can be
    // extended by a write at 150, but a write at 120 or 200 flushes them first.
    if (const IoCode c = Flush(); c != kOk) return c;
    bufStart_ = pos_;
    bufLen_ = 0;
  }
  bufDirty_ = true;
  std::size_t done = 0;
  while (done < count) {
    if (bufLen_ == kWindow) {
      if (const IoCode c = Flush(); c != kOk) return c;
      bufStart_ = pos_;
      // Flush has cleared the flag, and without setting it again the bytes copied next would be
      // dropped as clean.
      bufDirty_ = true;
    }
    const std::size_t n = std::min(count - done, kWindow - bufLen_);
    std::memcpy(buf_.data() + bufLen_, from + done, n);
    bufLen_ += n;
    done += n;
    pos_ += static_cast<std::int64_t>(n);
  }
  // Overwriting inside the file must not shrink the size. It counts pending bytes too, so it can
  // run ahead of what is on disk.
  size_ = std::max(size_, pos_);
  return kOk;
}

IoCode RecordFile::ReadRecord(void* record) { return ReadExactly(record, 1); }

IoCode RecordFile::ReadRecords(void* records, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  const std::size_t want = std::size_t{count} * recSize_;
  std::size_t n = 0;
  const std::int64_t start = pos_;
  const IoCode c = ReadBytes(static_cast<std::uint8_t*>(records), want, n);
  // With 10-byte records, 3 requested and 25 bytes left, n is 25, `got` becomes 2 and the position
  // moves on by 20.
  got = static_cast<std::uint32_t>(n / recSize_);
  pos_ = start + static_cast<std::int64_t>(std::size_t{got} * recSize_);  // a partial record is not consumed
  return c;
}

IoCode RecordFile::ReadExactly(void* records, std::uint32_t count) {
  std::uint32_t got = 0;
  const IoCode c = ReadRecords(records, count, got);
  if (c != kOk) return c;
  return got == count ? kOk : kReadPastEnd;
}

IoCode RecordFile::WriteRecord(const void* record) {
  std::uint32_t written = 0;
  const IoCode c = WriteRecords(record, 1, written);
  return c != kOk ? c : (written == 1 ? kOk : kDiskWriteError);
}

// Reports all records or none. Success can mean only that the bytes are in the window, so a disk
// error may first appear in a later call.
IoCode RecordFile::WriteRecords(const void* records, std::uint32_t count, std::uint32_t& written) {
  written = 0;
  const IoCode c = WriteBytes(static_cast<const std::uint8_t*>(records), std::size_t{count} * recSize_);
  if (c == kOk) written = count;
  return c;
}

IoCode RecordFile::Seek(std::int64_t record) {
  if (!file_.IsOpen()) return kNotOpen;
  if (record < 0) return os::kOtherError;
  // Only the logical position changes: record 3 of 32 bytes gives offset 96. Pending bytes stay
  // where they are, and a position past the end is accepted.
  pos_ = record * recSize_;
  return kOk;
}

// A trailing partial record is not counted: 25 bytes with 10-byte records give 2.
std::int64_t RecordFile::Size() { return file_.IsOpen() ? size_ / recSize_ : 0; }

std::int64_t RecordFile::ByteSize() { return file_.IsOpen() ? size_ : 0; }

IoCode RecordFile::Truncate() {
  if (!file_.IsOpen()) return kNotOpen;
  // Pending bytes written after the cut could lengthen the file again, and stale read-ahead must
  // not outlive it; Flush empties the window in both cases.
  if (const IoCode c = Flush(); c != kOk) return c;
  if (const IoCode c = file_.Truncate(pos_); c != kOk) return c;
  size_ = pos_;
  return kOk;
}

IoCode RecordFile::Sync() {
  if (!file_.IsOpen()) return kNotOpen;
  if (const IoCode c = Flush(); c != kOk) return c;
  return file_.Sync();
}

// Closes the file even when the flush fails, and then reports the flush error in preference to the
// close's. On a closed file it does nothing, so Open, Create and the destructor call it
// unconditionally.
IoCode RecordFile::Close() {
  if (!file_.IsOpen()) return kOk;
  const IoCode flushed = Flush();
  const IoCode closed = file_.Close();
  ReturnWindow();
  return flushed != kOk ? flushed : closed;
}

// ---- retrying operations ------------------------------------------------------

namespace {

// The one loop of every retrying operation: only code 5 is retried.
template <class Attempt>
bool Retry(Attempt attempt) {
  // Starting from code 5 lets the loop condition hold for the first attempt.
  LastIoResult = kAccessDenied;
  for (std::uint16_t n = 0; n < kRetryCount && LastIoResult == kAccessDenied; ++n) {
    LastIoResult = attempt();
    // The wait follows every denied attempt, including the last one.
    if (LastIoResult == kAccessDenied) g_sleep(kRetryDelayMs);
  }
  return LastIoResult == kOk;
}

template <class Attempt>
bool RetryWithMode(std::uint8_t openMode, Attempt attempt) {
  // The mode is swapped around each single attempt, so the caller's value is back in place during
  // the wait.
  return Retry([&] {
    const std::uint8_t saved = DefaultOpenMode;
    DefaultOpenMode = openMode;
    const IoCode c = attempt();
    DefaultOpenMode = saved;
    return c;
  });
}

}  // namespace

bool RetryReset(RecordFile& f, std::uint16_t recordSize, std::uint8_t openMode) {
  return RetryWithMode(openMode, [&] { return f.Open(recordSize); });
}

bool RetryRewrite(RecordFile& f, std::uint16_t recordSize, std::uint8_t openMode) {
  return RetryWithMode(openMode, [&] { return f.Create(recordSize); });
}

// Seek makes no system call and never returns code 5, so this ends after one attempt.
bool RetrySeek(RecordFile& f, std::int32_t record) {
  return Retry([&] { return f.Seek(record); });
}

bool RetryRead(RecordFile& f, void* buffer, std::int32_t count, std::int32_t& got) {
  got = 0;
  return Retry([&] {
    std::uint32_t n = 0;
    // A negative count is taken as 0. A short read still returns true, so the caller has to check
    // `got`.
    const IoCode c = f.ReadRecords(buffer, static_cast<std::uint32_t>(std::max(count, 0)), n);
    got = static_cast<std::int32_t>(n);
    return c;
  });
}

bool RetryWrite(RecordFile& f, const void* buffer, std::int32_t count, std::int32_t& written) {
  written = 0;
  return Retry([&] {
    std::uint32_t n = 0;
    const IoCode c = f.WriteRecords(buffer, static_cast<std::uint32_t>(std::max(count, 0)), n);
    written = static_cast<std::int32_t>(n);
    return c;
  });
}

// At the end of the file this returns false without a retry, with LastIoResult at 100.
bool RetryReadRecord(RecordFile& f, void* buffer) {
  return Retry([&] { return f.ReadRecord(buffer); });
}

}  // namespace tav
