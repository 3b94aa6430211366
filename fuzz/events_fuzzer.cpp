// The event and server conversions through their steps: ConvertEvents or
// ConvertServers on a one-file installation whose "event.dat" or
// "servers.dat" holds the input, with a system directory of the input's
// choosing (only its text is used, for the web root). Each new record is
// the reference execution of the field map plus the step's own field.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "events/layouts.h"
#include "events/steps.h"
#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"

namespace tav::fuzz {
namespace {

using namespace events;

struct List {
  std::string step, label, oldName, newName;
  std::uint32_t oldSize, newSize;
};

const List kEvents{"ConvertEvents", "Updating Event records to 1.12 : ", "event.dat", "event.new",
                   kRecEventDataA37.size, kRecEventDataA39.size};
const List kServers{"ConvertServers", "Updating Server records to 1.12 : ", "servers.dat", "servers.new",
                    kRecServerDataA37.size, kRecServerDataA39.size};

Record ExpectedEvent(const Record& old, std::size_t number) {
  Record want = ref::Expected(kEventA37ToA39, old);
  ref::Store(want.data() + kEventIndex, 4, number);
  return want;
}

Record ExpectedServer(const Record& old, const std::string& systemPath) {
  Record want = ref::Expected(kServerA37ToA39, old);
  std::string webRoot = systemPath + "webroot/";
  ref::Assign(want.data() + kWebRoot, kWebRootCapacity, webRoot.substr(0, 255));
  return want;
}

void Check(const List& list, Standing standing, const std::string& systemPath, const std::string& bytes) {
  FreshCase();
  UsePaths("data/", systemPath);
  MakeDirs("data");
  const std::string oldPath = "data/" + list.oldName;
  const std::string newPath = "data/" + list.newName;
  PlaceInput(oldPath, standing, bytes);
  const bool events = &list == &kEvents;
  bool ok = false;
  const std::string out = Captured([&] { ok = events ? ConvertEvents() : ConvertServers(); });
  if (standing != Standing::File) {
    const bool missing = standing == Standing::Missing;
    Expect(ok == missing, list.step + " result for an unopenable " + list.oldName);
    Expect(out == list.label + (missing ? "File not found\n" : "UNABLE TO OPEN DATA FILE\n"),
           list.step + " printed \"" + Describe(out) + "\"");
    Expect(!IsFile(newPath), list.step + " left " + list.newName + " without an old file");
    return;
  }
  Expect(ok && out == list.label + "Success\n", list.step + " printed \"" + Describe(out) + "\"");
  Expect(ReadFileOr(oldPath) == bytes, list.step + " changed " + list.oldName);
  std::string fresh;
  Expect(ReadFile(newPath, fresh), list.step + " wrote no " + list.newName);
  const std::vector<Record> olds = WholeRecords(bytes, list.oldSize);
  Expect(fresh.size() == olds.size() * list.newSize, list.step + ": not one new record per whole old record");
  const std::vector<Record> news = WholeRecords(fresh, list.newSize);
  // The system directory as the step sees it: the prefix field's text.
  const std::string system = systemPath.substr(0, 80);
  for (std::size_t i = 0; i < olds.size(); ++i)
    ExpectRecord(list.step + ", record " + std::to_string(i + 1),
                 events ? ExpectedEvent(olds[i], i + 1) : ExpectedServer(olds[i], system), news[i]);
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  FuzzedDataProvider in(data, size);
  const auto how = in.ConsumeIntegral<std::uint8_t>();
  const std::string systemPath = in.ConsumeRandomLengthString(100);
  Check((how & 1) != 0 ? kEvents : kServers, StandingFrom(static_cast<std::uint8_t>(how >> 1)), systemPath,
        in.ConsumeRemainingBytesAsString());
  return 0;
}
