/*
 * Keeps one window of a file in memory and serves record and block requests from it. Open
 * positions the handle and fills the window; reads copy out and refill, writes copy in and mark
 * the window dirty, and FlushBuffer puts it back at BufStart_. A dirty window must be flushed
 * before it is refilled or dropped. Errors collect in firstError_, which keeps the first one.
 */
#include "lib/filebuffer.h"

#include <algorithm>
#include <cstring>

#include "lib/fileops.h"

namespace tav {

TFileBuffer::TFileBuffer(std::int32_t bufSize) : BufSize_(std::max(bufSize, 1)) {}

TFileBuffer::~TFileBuffer() { Close(); }

// Looks at LastIoResult, so it must run right after the operation it is meant to record.
void TFileBuffer::NoteError() {
  if (firstError_ == 0 && LastIoResult != 0) firstError_ = LastIoResult;
}

bool TFileBuffer::Open(const std::string& name, std::int32_t recSize, std::uint8_t openMode,
                       std::uint8_t accessMode, std::int64_t startPos, const std::string& modeOf) {
  RecSize_ = recSize;
  if (IsOpen_) Close();
  firstError_ = 0;
  // A record larger than the window could never be delivered whole.
  if (recSize < 1 || recSize > BufSize_) {  // outside the class's contract
    LastIoResult = os::kOtherError;
    return false;
  }
  Handle_.SetName(name);
  Handle_.SetModeOf(modeOf);
  bool opened = false;
  switch (openMode) {
    case 1:
      // The handle uses one-byte records, so its positions are byte offsets; RecSize_ matters only
      // to ReadRecord and WriteRecord.
      opened = RetryReset(Handle_, 1, accessMode);
      break;
    case 2:
    case 3:
      opened = RetryReset(Handle_, 1, accessMode);
      // Creates only when the name is missing: an existing file that fails to open must not be
      // truncated.
      if (!opened && !FileExists(name)) opened = RetryRewrite(Handle_, 1, accessMode);
      break;
    case 4:
      opened = RetryRewrite(Handle_, 1, accessMode);
      break;
    default:
      LastIoResult = os::kOtherError;
      return false;
  }
  if (!opened) return false;
  if (openMode == 3 && !RetrySeek(Handle_, static_cast<std::int32_t>(Handle_.Size()))) {
    Handle_.Close();
    return false;
  }
  // A nonzero start position overrides the end position of mode 3.
  if (startPos != 0 && !RetrySeek(Handle_, static_cast<std::int32_t>(startPos))) {
    Handle_.Close();
    return false;
  }
  Buf_.assign(static_cast<std::size_t>(BufSize_), 0);
  FillBuffer();
  if (LastIoResult != 0) {
    Handle_.Close();
    Buf_.clear();
    return false;
  }
  Dirty_ = false;
  IsOpen_ = true;
  return true;
}

// Reads from wherever the handle stands, so callers seek first. AtEof_ tells that the handle, not
// BufPos_, has reached the end of the file.
void TFileBuffer::FillBuffer() {
  BufStart_ = static_cast<std::int32_t>(Handle_.Position());
  std::int32_t got = 0;
  RetryRead(Handle_, Buf_.data(), BufSize_, got);
  NoteError();
  BufCount_ = got;
  DataEnd_ = BufStart_ + BufCount_;
  BufPos_ = 0;
  AtEof_ = Handle_.Size() <= Handle_.Position();
}

void TFileBuffer::FlushBuffer() {
  // After a fill the handle stands behind the window, so it has to go back first.
  Handle_.Seek(BufStart_);
  std::int32_t written = 0;
  RetryWrite(Handle_, Buf_.data(), BufCount_, written);
  NoteError();
  if (firstError_ == 0 && written != BufCount_) firstError_ = kDiskWriteError;
  Dirty_ = false;
}

void TFileBuffer::ReadBlock(void* destination, std::int32_t count, std::int32_t& delivered) {
  delivered = 0;
  if (!IsOpen_ || count <= 0) return;
  // Compared as the bytes left, so a count near the i32 limit cannot overflow.
  if (count > BufCount_ - BufPos_) {
    if (Dirty_) FlushBuffer();
    if (AtEof_) {
      // Nothing more can be read, so the request is cut to what is left; ReadRecord then returns
      // false.
      count = std::max(BufCount_ - BufPos_, 0);
    } else {
      count = std::min(count, BufSize_);
      // With a 100-byte window and BufPos_ 96, an 8-byte request refills from BufStart_ + 96 and
      // the record arrives whole.
      Handle_.Seek(BufStart_ + BufPos_);
      FillBuffer();
      count = std::min(count, BufCount_);
    }
  }
  if (count > 0) std::memcpy(destination, Buf_.data() + BufPos_, static_cast<std::size_t>(count));
  BufPos_ += count;
  delivered = count;
}

void TFileBuffer::WriteBlock(const void* source, std::int32_t count) {
  if (!IsOpen_ || count <= 0) return;
  const auto* src = static_cast<const std::uint8_t*>(source);
  if (count > BufSize_) {  // outside the contract: refuse rather than overrun the window
    if (firstError_ == 0) firstError_ = kDiskWriteError;
    return;
  }
  if (BufPos_ + count <= BufSize_) {
    std::memcpy(Buf_.data() + BufPos_, src, static_cast<std::size_t>(count));
    BufPos_ += count;
  } else {
    // With the same numbers, n is 4: four bytes complete the window, which is flushed, and the
    // other four open the next one. BufCount_ becomes 4 because the bytes behind them are
    // leftovers of the old window.
    const std::int32_t n = BufSize_ - BufPos_;
    if (n > 0) std::memcpy(Buf_.data() + BufPos_, src, static_cast<std::size_t>(n));
    BufCount_ = BufSize_;
    FlushBuffer();
    std::memcpy(Buf_.data(), src + n, static_cast<std::size_t>(count - n));
    BufStart_ = static_cast<std::int32_t>(Handle_.Position());
    BufPos_ = count - n;
    BufCount_ = BufPos_;
    DataEnd_ = BufStart_ + BufPos_;
    AtEof_ = Handle_.Size() <= Handle_.Position();
  }
  if (BufStart_ + BufPos_ > DataEnd_) DataEnd_ = BufStart_ + BufPos_;
  if (BufPos_ > BufCount_) BufCount_ = BufPos_;
  Dirty_ = true;
}

bool TFileBuffer::ReadRecord(void* record) {
  std::int32_t delivered = 0;
  ReadBlock(record, RecSize_, delivered);
  return delivered == RecSize_;
}

void TFileBuffer::WriteRecord(const void* record) { WriteBlock(record, RecSize_); }

// Both tests are needed: the handle may be at the end while the window still holds unread bytes.
bool TFileBuffer::EndOfFile() const { return BufStart_ + BufPos_ >= DataEnd_ && AtEof_; }

void TFileBuffer::Close() {
  if (IsOpen_) {
    if (Dirty_) FlushBuffer();
    const IoCode c = Handle_.Close();
    // This replaces a flush error in LastIoResult, but NoteError has already kept that one in
    // firstError_.
    LastIoResult = c;
    NoteError();
  }
  Buf_.clear();
  Buf_.shrink_to_fit();
  IsOpen_ = false;
}

}  // namespace tav
