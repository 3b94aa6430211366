// The base lists of 1.12 A39: "fbases.dat" widened from 495 to 640 bytes
// and "mbases.dat" from 640 to 768 bytes, each written to a ".new" file
// that the driver swaps in once the whole gate has succeeded. The old list
// is only read.
#include <vector>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/fileops.h"
#include "lib/prefix.h"

namespace tav {
namespace {

using namespace bases;

inline constexpr auto kFileBaseA37ToA39 = MakeFieldMap(kRecFileBaseDataA37, kRecFileBaseDataA39, {
    Copy(0, 0),
    Str(2, 2),
    Str(63, 43),
    Str(124, 104),       // FileName
    Str(165, 145),
    Str(186, 166),
    Str(207, 187),       // the six str[30] in order
    Zero(393),
    Str(424, 373),       // Path
    Copy(505, 454),      // ScanDefault
    Copy(506, 455),
    DosToUnix(510, 459),
    Copy(514, 463),
    Str(515, 464),
    Zero(556),
});

// Old 238 and old 397 are dropped; the fourth and fifth str[30] change places.
inline constexpr auto kMsgBaseA37ToA39 = MakeFieldMap(kRecMsgBaseDataA37, kRecMsgBaseDataA39, {
    Copy(0, 554),
    Str(2, 0),
    Str(63, 41),
    Str(77, 55),
    Str(138, 116),       // FileName
    Str(179, 157),       // Path
    Copy(260, 239),
    Str(263, 242),
    Str(294, 273),
    Str(325, 304),
    Str(356, 366),
    Str(387, 335),
    Zero(418),
    Copy(449, 428),
    Str(455, 434),
    Copy(506, 485),      // ScanDefaultA
    Copy(507, 486),      // ScanDefaultB
    ZeroExtend(508, 487),
    Copy(512, 489),
    Str(514, 491),
    Str(535, 512),
    Str(556, 533),
    Copy(577, 556),
    DosToUnix(581, 560),
    Str(585, 564),
    Copy(626, 605),
    Copy(630, 609),
    Zero(632),
});

struct ListConversion {
  const char* label;
  const char* oldName;
  const char* newName;
  const char* cannotOpen;
  const char* cannotCreate;
  const char* readError;
  const char* writeError;
  std::uint32_t oldSize;
  std::uint32_t newSize;
  void (*convert)(ConstBytes oldRecord, Bytes newRecord);
};

const ListConversion kFileBases{
    "Updating File Base records to 1.12 : ",
    "fbases.dat", "fbases.new",
    "UNABLE TO OPEN FBASES.DAT", "UNABLE TO CREATE FBASES.NEW",
    "ERROR READING FBASES.DAT", "ERROR WRITING FBASES.NEW",
    kRecFileBaseDataA37.size, kRecFileBaseDataA39.size,
    [](ConstBytes o, Bytes n) { kFileBaseA37ToA39.Apply(o, n); },
};

const ListConversion kMsgBases{
    "Updating Message Base records to 1.12 : ",
    "mbases.dat", "mbases.new",
    "UNABLE TO OPEN MBASES.DAT", "UNABLE TO CREATE MBASES.NEW",
    "ERROR READING MBASES.DAT", "ERROR WRITING MBASES.NEW",
    kRecMsgBaseDataA37.size, kRecMsgBaseDataA39.size,
    [](ConstBytes o, Bytes n) { kMsgBaseA37ToA39.Apply(o, n); },
};

// Converts every whole record of the old list into the ".new" file. A read
// or write error ends the step without a ".new" file: a partial list must
// never be swapped in.
bool ConvertList(const ListConversion& c) {
  console::Label(c.label);
  RecordFile oldList(DataFile(c.oldName));
  const IoCode opened = OpenRecords(oldList, c.oldSize);
  if (opened == kNotFound) {
    console::Line("No database found");
    return true;
  }
  if (opened != kOk) {
    console::Line(c.cannotOpen);
    return false;
  }
  RecordFile newList(DataFile(c.newName));
  if (newList.Create(c.newSize, oldList.Name()) != kOk) {  // the ".new" file takes the place of the old list
    console::Line(c.cannotCreate);
    return false;
  }
  std::vector<std::uint8_t> newRecord(c.newSize);
  IoCode written = kOk;
  const IoCode read = ForEachRecord(oldList, [&](ConstBytes oldRecord) {
    c.convert(oldRecord, newRecord);
    written = newList.WriteRecord(newRecord.data());
    return written == kOk;
  });
  const IoCode closed = newList.Close();
  oldList.Close();
  if (read != kOk || written != kOk || closed != kOk) {
    EraseFile(newList.Name());
    console::Line(read != kOk ? c.readError : c.writeError);
    return false;
  }
  console::Line("Success");
  return true;
}

}  // namespace

bool ConvertFileBases() { return ConvertList(kFileBases); }

bool ConvertMsgBases() { return ConvertList(kMsgBases); }

}  // namespace tav
