// The file database of 1.12 A49: every file base's list (".dir") widened
// from 121 to 256 bytes, with the listed file's modification time read from
// the disk, and its scan file (".scn") from 9 to 21 bytes. Each file is
// moved to the work name ".tmp", rebuilt under its own name from there, and
// the work file erased. Records keep their number, order and names, so the
// list index (".dfx") stays valid and is not touched.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/dirs.h"
#include "lib/filebuffer.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/strings.h"
#include "lib/workers.h"

namespace tav {
namespace {

using namespace bases;

inline constexpr auto kFileListA47ToA49 = MakeFieldMap(kRecFileListDataA47, kRecFileListDataA49, {
    Str(0, 0),           // FileName
    ZeroExtend(161, 71),
    DosToUnix(169, 75),
    SetByStep(177),      // FileUnixDate of the base's Path + FileName
    Zero(185),
    Str(193, 79),
    ZeroExtend(224, 110),
    Copy(228, 111),
    ZeroExtend(232, 116),
    Copy(240, 120),
    Zero(241),
});

constexpr layout::Field kNewListFileName = kRecFileListDataA49["FileName"];
constexpr layout::Field kNewListFileDate = kRecFileListDataA49["FileDate"];
static_assert(kNewListFileName.offset == 0 && kNewListFileDate.offset == 177);

constexpr std::int32_t kBuffer = 8192;
// The record buffers of the rebuild are sized for the largest record.
static_assert(kRecFileListDataA49.size >= kRecScanDataFileA49.size &&
              kRecFileListDataA49.size >= kRecFileListDataA47.size);

enum class Rebuilt { Done, NoFile, Failed };

// Records are converted a batch at a time, so that the status calls for
// the listed files of a batch are made together.
constexpr std::size_t kBatch = 4096;
constexpr std::size_t kRecordsPerThread = 512;

// Copies every whole record of `reader` into `writer` through `convert`
// (called with a batch of old records, the space for as many new ones and
// their number) and closes both; empty, or the error text of the first read
// or write that failed. A trailing partial record is not carried over.
template <class ConvertBatch>
std::string CopyConverted(TFileBuffer& reader, TFileBuffer& writer, ConvertBatch convert, const std::string& readName,
                          const std::string& writeName) {
  const auto oldSize = static_cast<std::size_t>(reader.RecSize());
  const auto newSize = static_cast<std::size_t>(writer.RecSize());
  std::vector<std::uint8_t> oldRecords(kBatch * oldSize);
  std::vector<std::uint8_t> newRecords(kBatch * newSize);
  // Whole windows are read and written at a time: the same bytes as one
  // record after another, without a call per record.
  const auto window = static_cast<std::size_t>(reader.BufSize());
  const std::size_t perRead = std::max<std::size_t>(1, window / oldSize);
  bool ended = false;
  while (!ended && writer.FirstError() == 0) {
    std::size_t count = 0;
    while (count < kBatch) {
      if (reader.EndOfFile() || reader.FirstError() != 0) {
        ended = true;
        break;
      }
      const std::size_t want = std::min(perRead, kBatch - count);
      std::int32_t delivered = 0;
      reader.ReadBlock(&oldRecords[count * oldSize], static_cast<std::int32_t>(want * oldSize), delivered);
      const std::size_t whole = static_cast<std::size_t>(std::max(delivered, 0)) / oldSize;
      count += whole;
      if (whole < want) {  // the end of the file, a partial last record or a read error
        ended = true;
        break;
      }
    }
    if (count == 0) break;
    convert(ConstBytes(oldRecords.data(), count * oldSize), Bytes(newRecords.data(), count * newSize), count);
    const auto piece = static_cast<std::size_t>(writer.BufSize());
    for (std::size_t at = 0; at < count * newSize && writer.FirstError() == 0; at += piece)
      writer.WriteBlock(&newRecords[at], static_cast<std::int32_t>(std::min(piece, count * newSize - at)));
  }
  writer.Close();
  reader.Close();
  if (reader.FirstError() != 0) return "ERROR READING " + readName;
  if (writer.FirstError() != 0) return "ERROR WRITING " + writeName;
  return {};
}

// A converter of batches that applies `map` to each record.
template <class Map>
auto EachRecord(const Map& map) {
  return [&map](ConstBytes oldRecords, Bytes newRecords, std::size_t count) {
    const std::size_t oldSize = oldRecords.size() / count, newSize = newRecords.size() / count;
    // Each record is converted on its own: the batch is shared out among threads.
    ParallelForRanges(count, kRecordsPerThread, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i)
        map.Apply(oldRecords.subspan(i * oldSize, oldSize), newRecords.subspan(i * newSize, newSize));
    });
  };
}

// Moves `name` to `work`, rebuilds `name` from it record by record with
// `convert`, and erases `work`. Whatever fails, the old records survive: a
// rebuild that cannot be finished puts the work file back under its own
// name (or, if even that fails, leaves it as the work file), and `failure`
// gets the error text.
template <class Convert>
Rebuilt RebuildThroughWork(const std::string& name, const std::string& work, std::int32_t oldSize,
                           std::int32_t newSize, Convert convert, std::string& failure) {
  const IoCode moved = ForceRename(name, work);
  if (moved == kNotFound) return Rebuilt::NoFile;
  if (moved != kOk) {
    failure = "UNABLE TO RENAME " + name;
    return Rebuilt::Failed;
  }
  TFileBuffer reader(kBuffer);
  TFileBuffer writer(kBuffer);
  if (!reader.Open(work, oldSize, 1, kOpenReadWriteShared)) {
    failure = "UNABLE TO OPEN " + work;
  } else if (!writer.Open(name, newSize, 2, kOpenReadWriteShared, 0, work)) {  // with the old file's permissions
    reader.Close();
    failure = "UNABLE TO CREATE " + name;
  } else {
    failure = CopyConverted(reader, writer, convert, work, name);
  }
  if (!failure.empty()) {
    ForceRename(work, name);  // also drops whatever part of the new file was written
    return Rebuilt::Failed;
  }
  EraseFile(work);
  return Rebuilt::Done;
}

// Converts one file base. A base without a list is skipped whole (its scan
// file keeps the old layout); a base without a scan file keeps having none.
bool ConvertFileBase(ConstBytes fileBase, std::string& failure) {
  const std::string listName = FileBaseFile(fileBase, kFileBaseFileNameA39, ".dir");
  const std::string scanName = FileBaseFile(fileBase, kFileBaseFileNameA39, ".scn");
  const std::string workName = FileBaseFile(fileBase, kFileBaseFileNameA39, ".tmp");
  const std::string filesPath = Text(fileBase, kFileBasePathA39);

  const auto convertListRecords = [&](ConstBytes oldRecords, Bytes newRecords, std::size_t count) {
    EachRecord(kFileListA47ToA49)(oldRecords, newRecords, count);
    std::vector<std::string> listed(count);
    for (std::size_t i = 0; i < count; ++i)
      listed[i] = Join({filesPath, Text(newRecords.subspan(i * kFileListA47ToA49.toSize), kNewListFileName)});
    const std::vector<std::int64_t> dates = FileUnixDates(listed);
    for (std::size_t i = 0; i < count; ++i)
      PutI64(newRecords, i * kFileListA47ToA49.toSize + kNewListFileDate.offset, dates[i]);
  };

  const Rebuilt list = RebuildThroughWork(listName, workName, kRecFileListDataA47.size, kRecFileListDataA49.size,
                                          convertListRecords, failure);
  if (list != Rebuilt::Done) return list == Rebuilt::NoFile;
  return RebuildThroughWork(scanName, workName, kRecScanDataFile.size, kRecScanDataFileA49.size,
                            EachRecord(kFileScanToA49), failure) != Rebuilt::Failed;
}

}  // namespace

bool ConvertFileDatabase() {
  console::Label("Updating File database to 1.12      : ");
  TFileBuffer bases(kBuffer);
  if (bases.Open(DataFile("fbases.dat"), kRecFileBaseDataA39.size, 1, kOpenReadWriteShared)) {
    std::array<std::uint8_t, kRecFileBaseDataA39.size> base{};
    // A trailing partial record of "fbases.dat" is not a base: taken for
    // one, it would repeat the previous base and convert its list again.
    while (!bases.EndOfFile() && bases.ReadRecord(base.data()) && bases.FirstError() == 0) {
      std::string failure;
      if (!ConvertFileBase(base, failure)) {
        console::Line(failure);
        return false;
      }
    }
    if (bases.FirstError() != 0) {
      console::Line("ERROR READING FBASES.DAT");
      return false;
    }
  }
  console::Line("Complete");
  return true;
}

}  // namespace tav
