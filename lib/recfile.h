// Record files: a flat sequence of fixed-size records without header.
//
// `RecordFile` opens, creates, reads, writes, seeks and measures a file in
// records; a trailing partial record is never counted or read by the
// record loops. Reads and writes go through a 64 KiB window, so a loop over
// small records costs one system call per window, not per record; results
// are those of unbuffered access. Write errors of buffered records show at
// the next operation that has to write them out, at the latest at `Close`,
// which reports them: every writer checks `Close`.
//
// The retrying operations repeat an open, create, seek, read or write while
// the system refuses access (code 5): at most `kRetryCount` attempts with a
// pause of `kRetryDelayMs` after each refused one. `LastIoResult` keeps the
// final code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/os.h"

namespace tav {

using IoCode = os::Code;
using os::kAccessDenied;
using os::kDiskWriteError;
using os::kNotFound;
using os::kNotOpen;
using os::kOk;
using os::kPathNotFound;
using os::kReadPastEnd;

// Access of every open of an existing file: bits 0-1 are 0 read, 1 write,
// 2 read and write; 64 means shared (no lock is ever taken, so it changes
// nothing). 2 at start; 66 in most steps.
extern std::uint8_t DefaultOpenMode;
inline constexpr std::uint8_t kOpenReadWriteShared = 66;

inline constexpr std::uint16_t kRetryCount = 30;
inline constexpr std::uint16_t kRetryDelayMs = 100;
extern std::int32_t LastIoResult;

// The pause between refused attempts; tests replace it to count pauses.
using SleepFunction = void (*)(unsigned milliseconds);
SleepFunction SetRetrySleep(SleepFunction sleep);

class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(std::string name) : name_(std::move(name)) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  void SetName(std::string name) { name_ = std::move(name); }
  // Files created by this handle get the permission bits of `path` (the
  // file they will replace), whichever way they are created.
  void SetModeOf(std::string path) { modeOf_ = std::move(path); }
  const std::string& Name() const { return name_; }
  std::uint32_t RecordSize() const { return recSize_; }
  bool IsOpen() const { return file_.IsOpen(); }
  const os::File& Handle() const { return file_; }

  // Opens the existing file with the access of `DefaultOpenMode`.
  IoCode Open(std::uint32_t recordSize);
  // Creates the file, or truncates an existing one. With `modeOf` set, a
  // new file gets the permission bits of that file.
  IoCode Create(std::uint32_t recordSize, const std::string& modeOf = {});

  IoCode ReadRecord(void* record);                                     // 100 when short
  IoCode ReadRecords(void* records, std::uint32_t count, std::uint32_t& got);
  IoCode ReadExactly(void* records, std::uint32_t count);              // 100 when short
  IoCode WriteRecord(const void* record);
  IoCode WriteRecords(const void* records, std::uint32_t count, std::uint32_t& written);
  IoCode Seek(std::int64_t record);
  std::int64_t Position() const { return pos_ / recSize_; }
  std::int64_t Size();        // whole records
  std::int64_t ByteSize();    // bytes, the partial record included
  bool Eof() { return Position() >= Size(); }
  // Cuts the file at the current position.
  IoCode Truncate();
  // Forces written records to the disk (for the rollback journal's commits).
  IoCode Sync();
  IoCode Close();

 private:
  IoCode Flush();
  void TakeWindow();
  void ReturnWindow();
  IoCode ReadBytes(std::uint8_t* to, std::size_t count, std::size_t& got);
  IoCode WriteBytes(const std::uint8_t* from, std::size_t count);

  static constexpr std::size_t kWindow = 64 * 1024;

  std::string name_;
  std::string modeOf_;
  std::uint32_t recSize_ = 1;
  os::File file_;
  std::int64_t pos_ = 0;       // byte position seen by the caller
  std::int64_t size_ = 0;      // file length in bytes, pending writes included
  std::vector<std::uint8_t> buf_;
  std::int64_t bufStart_ = 0;  // file offset of buf_[0]
  std::size_t bufLen_ = 0;     // bytes of buf_ in use
  bool bufDirty_ = false;      // buf_ holds bytes to write (else read-ahead)
};

// The retrying operations; true when the final attempt reported 0.
bool RetryReset(RecordFile& f, std::uint16_t recordSize, std::uint8_t openMode);
bool RetryRewrite(RecordFile& f, std::uint16_t recordSize, std::uint8_t openMode);
bool RetrySeek(RecordFile& f, std::int32_t record);
bool RetryRead(RecordFile& f, void* buffer, std::int32_t count, std::int32_t& got);
bool RetryWrite(RecordFile& f, const void* buffer, std::int32_t count, std::int32_t& written);
bool RetryReadRecord(RecordFile& f, void* buffer);

}  // namespace tav
