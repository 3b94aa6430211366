/*
 * Copies, moves, erases and dates files, and reads or writes whole files in one call. RenameFile
 * tries ForceRename first and falls back on CopyFile plus EraseFile; WriteWholeFile fills a work
 * file and moves it into place with ForceRename. Some functions return the error code, while those
 * returning bool for an operation leave it in LastIoResult.
 */
#include "lib/fileops.h"

#include <vector>

#include "lib/dates.h"
#include "lib/strings.h"

namespace tav {
namespace {

constexpr std::uint32_t kCopyChunk = 32768;

// Compares device and inode, so another spelling of the path or a hard link also counts as the
// same file.
bool SameFile(const os::File& open, const std::string& name) {
  const os::Status st = os::Stat(name);
  return st.exists && st.device == open.Device() && st.inode == open.Inode();
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool keepTime) {
  DefaultOpenMode = kOpenReadWriteShared;
  RecordFile source(from);
  if (const IoCode c = source.Open(1); c != kOk) {
    LastIoResult = c;
    return false;
  }
  if (SameFile(source.Handle(), to)) {  // creating the destination would truncate the source
    LastIoResult = kAccessDenied;
    return false;
  }
  // Taken from the open source; being a packed time, it gives the copy an even second.
  const std::uint32_t stamp = UnixToLocalDos(source.Handle().OpenedMtime());
  RecordFile dest(to);
  if (const IoCode c = dest.Create(1); c != kOk) {
    LastIoResult = c;
    return false;
  }
  std::vector<std::uint8_t> buffer(kCopyChunk);
  IoCode error = kOk;
  for (;;) {
    std::uint32_t got = 0;
    error = source.ReadRecords(buffer.data(), kCopyChunk, got);
    if (error != kOk || got == 0) break;
    std::uint32_t put = 0;
    error = dest.WriteRecords(buffer.data(), got, put);
    // A short write without an error code still counts as a failure.
    if (error == kOk && put != got) error = kDiskWriteError;
    if (error != kOk) break;
  }
  // Closing can report a write error of its own, so it counts toward the result. The time is set
  // after it, when no further write can change it.
  const IoCode closed = dest.Close();
  if (error == kOk) error = closed;
  source.Close();
  if (error == kOk && keepTime && !SetFileDosTime(to, stamp)) error = static_cast<IoCode>(LastIoResult);
  LastIoResult = error;
  return error == kOk;
}

// The source is checked first so that a missing one does not cost the target. Equal names skip the
// unlink, which would delete the very file to be moved.
IoCode ForceRename(const std::string& from, const std::string& to) {
  if (!os::LStat(from).exists) return kNotFound;
  if (from != to) os::Unlink(to);
  return os::Rename(from, to);
}

// Copying serves where a rename cannot, such as between file systems. The source is erased only
// after a complete copy.
IoCode RenameFile(const std::string& from, const std::string& to) {
  const IoCode c = ForceRename(from, to);
  if (c == kOk) return kOk;
  if (c == kNotFound) return c;  // nothing to move: leave the target alone
  if (CopyFile(from, to, true)) {
    EraseFile(from);
    return kOk;
  }
  return LastIoResult != kOk ? static_cast<IoCode>(LastIoResult) : c;
}

bool EraseFile(const std::string& name) {
  const std::uint8_t saved = DefaultOpenMode;
  DefaultOpenMode = kOpenReadWriteShared;
  IoCode c = os::Unlink(name);  // a directory is refused by unlink itself (code 5)
  LastIoResult = c;
  DefaultOpenMode = saved;
  return c == kOk;
}

bool FileExists(const std::string& name) { return os::Exists(name); }

bool GetFileDosTime(const std::string& name, std::uint32_t& packed) {
  const os::Status st = os::Stat(name);
  if (!st.exists) return false;
  packed = UnixToLocalDos(st.mtimeSec);
  return true;
}

bool SetFileDosTime(const std::string& name, std::uint32_t packed) {
  const IoCode c = os::SetModifiedTime(name, LocalDosToUnix(packed));
  LastIoResult = c;
  return c == kOk;
}

IoCode ReadWholeFile(const std::string& name, std::string& data) {
  data.clear();
  RecordFile f(name);
  const std::uint8_t saved = DefaultOpenMode;
  DefaultOpenMode = 0;
  IoCode c = f.Open(1);
  // Restored before the result is checked, so a failed open leaves the shared mode unchanged too.
  DefaultOpenMode = saved;
  if (c != kOk) return c;
  data.resize(static_cast<std::size_t>(f.ByteSize()));
  std::uint32_t got = 0;
  c = f.ReadRecords(data.data(), static_cast<std::uint32_t>(data.size()), got);
  // Keeps only the bytes really read, also after a read error.
  data.resize(got);
  f.Close();
  return c;
}

// The data goes to name.tmp first, so a failed write or close leaves the existing file alone; the
// first error is returned and the work file removed.
IoCode WriteWholeFile(const std::string& name, const std::string& data, const std::string& modeOf) {
  const std::string work = Join({name, ".tmp"});
  RecordFile f(work);
  IoCode c = f.Create(1, modeOf);
  if (c != kOk) return c;
  std::uint32_t put = 0;
  c = f.WriteRecords(data.data(), static_cast<std::uint32_t>(data.size()), put);
  const IoCode closed = f.Close();
  if (c == kOk) c = closed;
  if (c == kOk) c = ForceRename(work, name);
  if (c != kOk) os::Unlink(work);
  return c;
}

}  // namespace tav
