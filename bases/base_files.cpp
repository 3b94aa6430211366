// Names of the per-base files and the opens shared by the base steps.
#include "bases/base_files.h"

#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/strings.h"

namespace tav::bases {

// Builds the names of a base's own files from fields at fixed offsets in its raw record, and opens
// record files under a temporarily switched process-wide mode.
static_assert(kMsgBaseFileName.offset == 116 && kMsgBasePath.offset == 157);
static_assert(kFileBaseFileNameA37.offset == 104 && kFileBaseFileNameA39.offset == 124);
static_assert(kFileBasePathA39.offset == 424);

std::string Text(ConstBytes record, const layout::Field& field) {
  return GetStr(record, field.offset, field.type.capacity);
}

std::string MsgBaseFile(ConstBytes msgBaseA37, std::string_view extension) {
  return Join({Text(msgBaseA37, kMsgBasePath), Text(msgBaseA37, kMsgBaseFileName), extension});
}

// The caller passes the field because FileName sits at 104 in an A37 record but at 124 in an A39
// one.
std::string FileBaseFile(ConstBytes fileBase, const layout::Field& fileName, std::string_view extension) {
  return Join({Prefix().DataPath(), Text(fileBase, fileName), extension});
}

IoCode OpenRecords(RecordFile& file, std::uint32_t recordSize) {
  const std::uint8_t saved = DefaultOpenMode;
  DefaultOpenMode = kOpenReadWriteShared;
  const IoCode c = file.Open(recordSize);
  // Put back before the result is returned, so a failed open also leaves later opens with the
  // caller's mode.
  DefaultOpenMode = saved;
  return c;
}

std::string ModeSource(const std::string& replaced) { return FileExists(replaced) ? replaced : std::string{}; }

}  // namespace tav::bases
