// What the base steps share: the names of a base's own files, the walk
// over a base list, and the opens they all make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bases/layouts.h"
#include "lib/bytes.h"
#include "lib/recfile.h"

namespace tav::bases {

// The fields the steps read from a base record.
inline constexpr layout::Field kMsgBaseFileName = kRecMsgBaseDataA37["FileName"];
inline constexpr layout::Field kMsgBasePath = kRecMsgBaseDataA37["Path"];
inline constexpr layout::Field kFileBaseFileNameA37 = kRecFileBaseDataA37["FileName"];
inline constexpr layout::Field kFileBaseFileNameA39 = kRecFileBaseDataA39["FileName"];
inline constexpr layout::Field kFileBasePathA39 = kRecFileBaseDataA39["Path"];

// The text of the str[N] field `field` of `record`.
std::string Text(ConstBytes record, const layout::Field& field);

// A message base keeps its own files in its Path, stored with its trailing
// separator: Path + FileName + extension.
std::string MsgBaseFile(ConstBytes msgBaseA37, std::string_view extension);
// A file base keeps its list, index and scan files in the data directory:
// DataPath + FileName + extension. `fileName` is the record's FileName field.
std::string FileBaseFile(ConstBytes fileBase, const layout::Field& fileName, std::string_view extension);

// Opens an existing record file for reading and writing (open mode 66, the
// mode of every open of these steps), whatever the process-wide mode is.
IoCode OpenRecords(RecordFile& file, std::uint32_t recordSize);

// The name to take permission bits from when `replaced` is rebuilt: the
// file itself when it exists, else none, so that a file without a
// predecessor is created with the usual permissions.
std::string ModeSource(const std::string& replaced);

// Hands each whole record of `file`, from its position to its end, to
// `visit` (which returns false to stop the walk). A trailing partial record
// is never read. 0 when the walk ended normally, else the code of the read
// that failed.
template <class Visit>
IoCode ForEachRecord(RecordFile& file, Visit visit) {
  std::vector<std::uint8_t> record(file.RecordSize());
  while (!file.Eof()) {
    if (const IoCode c = file.ReadRecord(record.data()); c != kOk) return c;
    if (!visit(ConstBytes(record))) break;
  }
  return kOk;
}

}  // namespace tav::bases
