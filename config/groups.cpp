// Group file conversions through "newgroups.temp", and the 1.10 step.
#include "config/groups.h"

#include <cstdint>
#include <vector>

#include "config/layouts.h"
#include "config/steps.h"
#include "lib/console.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/recfile.h"
#include "lib/strings.h"

namespace tav {
namespace {

using config::kGroup110ToA3;
using config::kGroupA3ToA46;

constexpr std::string_view kWorkName = "newgroups.temp";

// Builds one new record from one old one; `number` counts from 1 per file.
using BuildGroup = void (*)(ConstBytes oldRec, Bytes newRec, std::int32_t number);

void BuildGroupA3(ConstBytes oldRec, Bytes newRec, std::int32_t number) {
  kGroup110ToA3.Apply(oldRec, newRec);
  PutI32(newRec, config::kGroupNum, number);
}

void BuildGroupA46(ConstBytes oldRec, Bytes newRec, std::int32_t) {
  kGroupA3ToA46.Apply(oldRec, newRec);
  PutU32(newRec, config::kGroupFlags, GetU8(oldRec, config::kGroupFlagByteA3) != 0 ? 1u : 0u);
}

struct GroupFormat {
  std::uint32_t oldSize;
  std::uint32_t newSize;
  BuildGroup build;
};

constexpr GroupFormat kTo110A3{config::kRecGroupData110.size, config::kRecGroupDataA3.size, &BuildGroupA3};
constexpr GroupFormat kToA46{config::kRecGroupDataA3.size, config::kRecGroupDataA46.size, &BuildGroupA46};

// Copies every whole old record, converted, into the work file. The empty
// text when all went well, else the error text.
std::string ConvertRecords(RecordFile& from, RecordFile& to, const GroupFormat& format, std::string_view fileName) {
  std::vector<std::uint8_t> oldRec(format.oldSize);
  std::vector<std::uint8_t> newRec(format.newSize);
  std::int32_t number = 0;
  while (!from.Eof()) {
    if (from.ReadRecord(oldRec.data()) != kOk) return "UNABLE TO READ " + UpperStr(fileName);
    format.build(oldRec, newRec, ++number);
    if (to.WriteRecord(newRec.data()) != kOk) return "UNABLE TO WRITE " + UpperStr(kWorkName);
  }
  return {};
}

std::string RewriteGroupFile(std::string_view fileName, const GroupFormat& format) {
  const std::string groupPath = DataFile(fileName);
  const std::string workPath = DataFile(kWorkName);
  RecordFile from(groupPath);
  if (from.Open(format.oldSize) != kOk) return {};  // no such group file: nothing to convert
  RecordFile to(workPath);
  if (to.Create(format.newSize, groupPath) != kOk) return {};

  std::string error = ConvertRecords(from, to, format, fileName);
  if (to.Close() != kOk && error.empty()) error = "UNABLE TO WRITE " + UpperStr(kWorkName);
  from.Close();
  if (!error.empty()) {
    EraseFile(workPath);
    return error;
  }
  // The rename replaces the old group file itself.
  if (RenameFile(workPath, groupPath) != kOk) return "UNABLE TO REPLACE " + UpperStr(fileName);
  return {};
}

}  // namespace

std::string ConvertGroupFile(std::string_view fileName) { return RewriteGroupFile(fileName, kTo110A3); }

std::string RebuildGroupFile(std::string_view fileName) { return RewriteGroupFile(fileName, kToA46); }

void ConvertGroups() {
  console::Label("Updating group data       : 1.10 -> 1.12 : ");
  const std::string general = ConvertGroupFile("groups_g.dat");
  const std::string files = ConvertGroupFile("groups_f.dat");
  console::Line(!general.empty() ? general : !files.empty() ? files : "DONE");
}

}  // namespace tav
