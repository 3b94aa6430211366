// The configuration record and group conversions through their steps:
// ConvertConfigA39, ConvertConfigA40, ConvertConfigThemes,
// ConvertConfigA46 (which also rebuilds both group files), ConvertConfigA47
// and ConvertGroups, on an installation whose "tavrin.dat" and group files
// hold the input. The file each step leaves is compared byte for byte with
// the reference execution of the change tables and field maps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "config/layouts.h"
#include "config/steps.h"
#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"

namespace tav::fuzz {
namespace {

using namespace config;

// Runs one conversion step on files made from the input and holds the results against predictions
// worked out from the same bytes. LLVMFuzzerTestOneInput decodes an Input, and Check writes its
// files into a fresh case directory, sets the path prefix and calls RunStep with the console
// captured. ExpectedOutput, ExpectedConfig and ExpectedGroups then give the text and file contents
// that must result. The predictors work from the Input, not from disk, so they stay valid after
// the step has rewritten its files.
constexpr std::string_view kLabel = "Updating Base configuration to 1.12 : ";
constexpr std::string_view kListedLabel = "- Updating Base configuration to 1.12 : ";
constexpr std::string_view kGroupsLabel = "Updating group data       : 1.10 -> 1.12 : ";
constexpr std::string_view kGroupsA46Label = "- Updating group data                 : ";
const char* const kGroupFiles[] = {"groups_g.dat", "groups_f.dat"};

// The values follow the range 0 to 5 that the entry point draws from, and failure messages print
// the number, so a new step needs that range widened too.
enum class Step : std::uint8_t { A39, A40, Themes, A46, A47, Groups };

// The 5282-byte record as the steps read it: a shorter file leaves zeros.
Record RecordRead(const std::string& file) {
  Record rec(kConfigSize, 0);
  std::copy_n(file.begin(), std::min<std::size_t>(file.size(), kConfigSize), rec.begin());
  return rec;
}

template <std::size_t N>
void EachTimeFormatBlock(Record& rec, const layout::Patch<N>& patch) {
  for (std::uint32_t i = 0; i < 4; ++i) ref::ApplyChanges(patch, rec.data() + kTimeFormatBlocks + i * kTimeFormatBlockSize);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string AsText(const Record& rec) { return std::string(rec.begin(), rec.end()); }

// What "tavrin.dat" holds after the step.
std::string ExpectedConfig(Step step, const std::string& file) {
  // A39, A40 and Themes return just this fixed-size record, so a longer file loses its tail and a
  // shorter one grows to kConfigSize.
  Record rec = RecordRead(file);
  switch (step) {
    case Step::A39:
      ref::ApplyChanges(kConfigA39Changes, rec.data());
      return AsText(rec);
    case Step::A40:
      EachTimeFormatBlock(rec, kTimeFormatDefaults);
      ref::ApplyChanges(kConfigA40Changes, rec.data());
      return AsText(rec);
    case Step::Themes: {
      EachTimeFormatBlock(rec, kTimeFormatDefaults);
      ref::ApplyChanges(kConfigThemesChanges, rec.data());
      // Both string fields are worked out after the change tables, so they start from the system
      // path and theme name those tables leave.
      ref::Assign(rec.data() + kThemePath, 80, ref::Text(rec.data() + kSystemPath, 80) + "themes/");
      ref::Assign(rec.data() + kDefaultTheme, 20, Lower(ref::Text(rec.data() + kDefaultTheme, 20)));
      return AsText(rec);
    }
    case Step::A46:
      EachTimeFormatBlock(rec, kTimeFormatA46);
      // This step keeps what lies behind the record: a file of 5290 bytes retains its last 8,
      // while a short one is only filled up to 5282.
      return AsText(rec) + (file.size() > kConfigSize ? file.substr(kConfigSize) : std::string());
    case Step::A47: {
      Record out = ref::Expected(kConfigToA47, rec);
      // The system path is read from the converted record at its new offset, not from the old one.
      ref::Assign(out.data() + kAttachPathA47, 80, ref::Text(out.data() + kSystemPathA47, 80) + "attach/");
      return AsText(out);
    }
    case Step::Groups:
      return file;
  }
  return file;
}

std::string ExpectedGroups(bool toA46, const std::string& file) {
  std::string out;
  // A partial record at the end of the file is dropped, so it has no counterpart in the result.
  const std::vector<Record> olds = WholeRecords(file, toA46 ? kRecGroupDataA3.size : kRecGroupData110.size);
  for (std::size_t i = 0; i < olds.size(); ++i) {
    Record rec = toA46 ? ref::Expected(kGroupA3ToA46, olds[i]) : ref::Expected(kGroup110ToA3, olds[i]);
    if (toA46) {
      // The old flag byte becomes a four-byte value of 1 or 0, so an old 0x80 gives 1.
      ref::Store(rec.data() + kGroupFlags, 4, olds[i][kGroupFlagByteA3] != 0 ? 1 : 0);
    } else {
      // Groups are numbered by position, starting again at 1 in each file.
      ref::Store(rec.data() + kGroupNum, 4, i + 1);
    }
    out += AsText(rec);
  }
  return out;
}

bool RunStep(Step step) {
  switch (step) {
    case Step::A39:
      return ConvertConfigA39();
    case Step::A40:
      return ConvertConfigA40();
    case Step::Themes:
      return ConvertConfigThemes();
    case Step::A46:
      ConvertConfigA46();
      return true;
    case Step::A47:
      return ConvertConfigA47();
    case Step::Groups:
      ConvertGroups();
      return true;
  }
  return false;
}

std::string ExpectedOutput(Step step, bool opened) {
  switch (step) {
    case Step::A39:
      return std::string(kListedLabel) + (opened ? "Success\n" : "CANNOT OPEN TAVRIN.DAT\n");
    case Step::A46:
      if (!opened) return std::string(kListedLabel) + "CANNOT OPEN TAVRIN.DAT\n";
      return std::string(kListedLabel) + "Done\n" + std::string(kGroupsA46Label) + "Done\n";
    case Step::Groups:
      return std::string(kGroupsLabel) + "DONE\n";
    default:
      return std::string(kLabel) + (opened ? "Success\n" : "CANNOT OPEN TAVRIN.DAT\n");
  }
}

struct Input {
  Step step;
  Standing configStanding;
  std::string config;
  Standing groupStanding[2];
  std::string groups[2];
};

void Check(const Input& in) {
  FreshCase();
  UsePaths("data/", "sys/");
  // Needed when both group files are to be missing, since PlaceInput then creates no directory.
  MakeDirs("data");
  PlaceInput("tavrin.dat", in.configStanding, in.config);
  for (int i = 0; i < 2; ++i) PlaceInput(std::string("data/") + kGroupFiles[i], in.groupStanding[i], in.groups[i]);
  bool ok = false;
  const std::string out = Captured([&] { ok = RunStep(in.step); });
  // ConvertGroups is expected to run whatever stands at tavrin.dat, so it counts as opened in each
  // case.
  const bool opened = in.configStanding == Standing::File || in.step == Step::Groups;
  const std::string name = "configuration step " + std::to_string(static_cast<int>(in.step));
  const bool hasResult = in.step != Step::A46 && in.step != Step::Groups;
  Expect((!hasResult || ok == opened) && out == ExpectedOutput(in.step, opened),
         name + " printed \"" + Describe(out) + "\"");
  if (in.configStanding == Standing::File) {
    const std::string want = opened ? ExpectedConfig(in.step, in.config) : in.config;
    const std::string got = ReadFileOr("tavrin.dat");
    if (got != want) {
      Record a(want.begin(), want.end()), b(got.begin(), got.end());
      ExpectRecord(name + ": tavrin.dat", a, b);
    }
  }
  // A step that does not rebuild the group files, or A46 without its configuration, must leave
  // them exactly as they were placed.
  const bool groupsRebuilt = in.step == Step::Groups || (in.step == Step::A46 && opened);
  for (int i = 0; i < 2; ++i) {
    if (in.groupStanding[i] != Standing::File) continue;
    const std::string want = groupsRebuilt ? ExpectedGroups(in.step == Step::A46, in.groups[i]) : in.groups[i];
    Expect(ReadFileOr(std::string("data/") + kGroupFiles[i]) == want, name + ": " + kGroupFiles[i] + " is wrong");
  }
  Expect(!IsFile("data/newgroups.temp"), name + " left newgroups.temp behind");
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  FuzzedDataProvider fuzzed(data, size);
  Input in;
  in.step = static_cast<Step>(fuzzed.ConsumeIntegralInRange<int>(0, 5));
  in.configStanding = StandingFrom(fuzzed.ConsumeIntegral<std::uint8_t>());
  for (int i = 0; i < 2; ++i) {
    in.groupStanding[i] = StandingFrom(fuzzed.ConsumeIntegral<std::uint8_t>());
    in.groups[i] = fuzzed.ConsumeRandomLengthString(2000);
  }
  // Takes what is left, so it must come last. An empty input decodes as step A39 with empty
  // regular files, for which RecordRead supplies a record of zeros.
  in.config = fuzzed.ConsumeRemainingBytesAsString();
  Check(in);
  return 0;
}
