// TFileBuffer: a file of fixed-size records read and written through one
// memory window, one system read or write per window.
//
// The window starts at a byte position of the file (BufStart), holds the
// bytes read there or written there since (BufCount), and has a current
// position inside it (BufPos). Reads refill the window at the current
// position when a request runs past its valid bytes, so a record that
// straddles the window's end arrives whole; writes spill the full window
// to the file when a request runs past the buffer's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/recfile.h"

namespace tav {

class TFileBuffer {
 public:
  explicit TFileBuffer(std::int32_t bufSize);
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;
  virtual ~TFileBuffer();

  // Open modes: 1 existing file; 2 existing, or created when no file of the
  // name exists; 3 as 2, positioned at the end; 4 created or truncated.
  // `accessMode` is the open-mode byte of RetryReset/RetryRewrite (66).
  // A file this call creates gets the permission bits of `modeOf` if given.
  bool Open(const std::string& name, std::int32_t recSize, std::uint8_t openMode, std::uint8_t accessMode,
            std::int64_t startPos = 0, const std::string& modeOf = {});
  // Flushes pending writes and closes; the result of the close (and of the
  // last flush) stays in LastIoResult. Harmless on a closed object.
  void Close();
  bool ReadRecord(void* record);
  void WriteRecord(const void* record);
  void ReadBlock(void* destination, std::int32_t count, std::int32_t& delivered);
  void WriteBlock(const void* source, std::int32_t count);
  bool EndOfFile() const;

  // The first I/O error met since Open (0 when none): buffer reads and
  // writes are not reported by the calls themselves, so writers check this
  // before they put a rebuilt file in place.
  std::int32_t FirstError() const { return firstError_; }

  // The fields, readable for tests.
  std::int32_t RecSize() const { return RecSize_; }
  std::int32_t BufSize() const { return BufSize_; }
  std::int32_t BufCount() const { return BufCount_; }
  std::int32_t BufStart() const { return BufStart_; }
  std::int32_t DataEnd() const { return DataEnd_; }
  std::int32_t BufPos() const { return BufPos_; }
  bool AtEof() const { return AtEof_; }
  bool Dirty() const { return Dirty_; }
  bool IsOpen() const { return IsOpen_; }

 private:
  void FillBuffer();
  void FlushBuffer();
  void NoteError();

  std::int32_t RecSize_ = 1;
  std::int32_t BufSize_;
  std::vector<std::uint8_t> Buf_;
  std::int32_t BufCount_ = 0;
  std::int32_t BufStart_ = 0;
  std::int32_t DataEnd_ = 0;
  std::int32_t BufPos_ = 0;
  RecordFile Handle_;
  bool AtEof_ = false;
  bool Dirty_ = false;
  bool IsOpen_ = false;
  std::int32_t firstError_ = 0;
};

}  // namespace tav
