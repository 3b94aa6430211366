// The event and server conversions of stamp "1.12 A37": "event.dat" to
// "event.new" and "servers.dat" to "servers.new".
//
// The old files are never changed. After a read or write error the partial
// new file is removed and the step fails, so the driver swaps nothing in.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "events/layouts.h"
#include "events/steps.h"
#include "lib/console.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/recfile.h"
#include "lib/strings.h"

namespace tav {
namespace {

using namespace events;

// What differs between the two conversions.
struct RecordList {
  std::string_view label;
  std::string_view oldName;
  std::string_view newName;
  std::uint32_t oldSize;
  std::uint32_t newSize;
};

constexpr RecordList kEvents{"Updating Event records to 1.12 : ", "event.dat", "event.new",
                             kRecEventDataA37.size, kRecEventDataA39.size};
constexpr RecordList kServers{"Updating Server records to 1.12 : ", "servers.dat", "servers.new",
                              kRecServerDataA37.size, kRecServerDataA39.size};

// Builds new record number `number` (from 1) from the old one.
using RecordBuilder = std::function<void(ConstBytes oldRec, Bytes newRec, std::int32_t number)>;

void BuildEvent(ConstBytes oldRec, Bytes newRec, std::int32_t number) {
  kEventA37ToA39.Apply(oldRec, newRec);
  PutI32(newRec, kEventIndex, number);
}

RecordBuilder ServerBuilder(std::string webRoot) {
  return [webRoot = std::move(webRoot)](ConstBytes oldRec, Bytes newRec, std::int32_t) {
    kServerA37ToA39.Apply(oldRec, newRec);
    PutStr(newRec, kWebRoot, kWebRootCapacity, webRoot);
  };
}

bool Finish(std::string_view text, bool ok) {
  console::Line(text);
  return ok;
}

// The empty text when every whole record was converted, else the error.
std::string ConvertRecords(RecordFile& from, RecordFile& to, const RecordList& list, const RecordBuilder& builder) {
  std::vector<std::uint8_t> oldRec(list.oldSize);
  std::vector<std::uint8_t> newRec(list.newSize);
  std::int32_t number = 0;
  while (!from.Eof()) {
    if (from.ReadRecord(oldRec.data()) != kOk) return "UNABLE TO READ " + UpperStr(list.oldName);
    builder(oldRec, newRec, ++number);
    if (to.WriteRecord(newRec.data()) != kOk) return "UNABLE TO WRITE " + UpperStr(list.newName);
  }
  return {};
}

bool ConvertList(const RecordList& list, const RecordBuilder& builder) {
  console::Label(list.label);
  const std::string newPath = DataFile(list.newName);
  RecordFile from(DataFile(list.oldName));
  const IoCode opened = from.Open(list.oldSize);
  if (opened == kNotFound) return Finish("File not found", true);  // nothing to convert
  if (opened != kOk) return Finish("UNABLE TO OPEN DATA FILE", false);
  RecordFile to(newPath);
  if (to.Create(list.newSize) != kOk) return Finish("UNABLE TO CREATE " + UpperStr(list.newName), false);

  std::string error = ConvertRecords(from, to, list, builder);
  if (to.Close() != kOk && error.empty()) error = "UNABLE TO WRITE " + UpperStr(list.newName);
  from.Close();
  if (!error.empty()) {
    EraseFile(newPath);
    return Finish(error, false);
  }
  return Finish("Success", true);
}

}  // namespace

bool ConvertServers() {
  return ConvertList(kServers, ServerBuilder(Join({Prefix().SystemPath(), "webroot", "/"})));
}

bool ConvertEvents() { return ConvertList(kEvents, &BuildEvent); }

}  // namespace tav
