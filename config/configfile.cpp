// The shared read-modify-write sequence of the configuration steps.
#include "config/configfile.h"

#include <vector>

#include "config/layouts.h"
#include "lib/console.h"
#include "lib/recfile.h"

namespace tav::config {
namespace {

// The byte count in `got` is deliberately not compared with the record size: whatever a short file
// does not fill keeps the zeros the caller put there.
bool ReadRecord(RecordFile& file, Bytes record) {
  std::uint32_t got = 0;
  return file.ReadRecords(record.data(), static_cast<std::uint32_t>(record.size()), got) == kOk;
}

// The read left the position behind the old record, hence the seek. The cut comes after the write,
// when the position stands at the new record's end; a failed close also counts as a failed write.
bool WriteRecord(RecordFile& file, ConstBytes record, Length length) {
  std::uint32_t written = 0;
  if (file.Seek(0) != kOk) return false;
  if (file.WriteRecords(record.data(), static_cast<std::uint32_t>(record.size()), written) != kOk) return false;
  if (length == Length::CutToRecord && file.Truncate() != kOk) return false;
  return file.Close() == kOk;
}

bool Finish(std::string_view text, bool ok) {
  console::Line(text);
  return ok;
}

}  // namespace

bool RewriteConfig(const Rewrite& step) {
  console::Label(step.label);
  // Read and write, other openers not denied.
  DefaultOpenMode = kOpenReadWriteShared;
  RecordFile file(kConfigFileName);
  // Records of 1 byte make the counts passed to ReadRecords and WriteRecords byte counts.
  if (file.Open(1) != kOk) return Finish(kCannotOpen, false);

  std::vector<std::uint8_t> oldRec(kConfigSize, 0);
  if (!ReadRecord(file, oldRec)) return Finish(kCannotRead, false);
  std::vector<std::uint8_t> newRec(step.newSize, 0);
  step.build(oldRec, newRec);
  if (!WriteRecord(file, newRec, step.length)) return Finish(kCannotWrite, false);
  return Finish(step.resultWord, true);
}

}  // namespace tav::config
