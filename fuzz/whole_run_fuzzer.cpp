// The whole updater, run in process. The input picks a small sample
// installation at one of the revisions (made once, at start), a stamp and
// the two directories of "tavrin.dat", and a few damages to its files:
// contents replaced by input bytes, bytes overwritten, files cut short,
// removed, or replaced by a directory or a FIFO, and something (a FIFO, a
// file, a directory) in the way of a name the updater creates. The run must end with
// status 0 or 1, with its banner and whole lines, without its journal left
// behind and with a known stamp (or the one it found); so must a second
// run over what the first one left.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bases/layouts.h"
#include "driver/ladder.h"
#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "lib/journal.h"
#include "themes/layouts.h"
#include "tools/sample.h"

namespace tav::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRevisionCount = std::size(kRevisions);

std::string TemplateDir(std::size_t revision) { return ScratchRoot() + "templates/" + std::to_string(revision) + "/"; }

// The files of each template, relative to its root, sorted.
std::vector<std::string> g_files[kRevisionCount];

void MakeTemplates() {
  for (std::size_t i = 0; i < kRevisionCount; ++i) {
    sample::Options options;
    options.users = 2;
    options.msgBases = 2;
    options.fileBases = 2;
    options.filesPerBase = 2;
    options.themes = 2;
    options.themeFiles = 4;
    options.revision = std::string(kRevisions[i]);
    std::string error;
    if (!sample::Generate(TemplateDir(i), options, error)) Finding("cannot make the sample installation: " + error);
    for (const std::string& p : ListTree(TemplateDir(i)))
      if (IsFile(TemplateDir(i) + p)) g_files[i].push_back(p);
    std::sort(g_files[i].begin(), g_files[i].end());
  }
}

// ---- the installation of one input ----------------------------------------------

const std::vector<std::string> kDataPaths = {"./data/", "data/", "./data", "", "./data//", "data/../data/"};
const std::vector<std::string> kSystemPaths = {"./", "", ".", "sys/", "./data/"};

void DamageFile(FuzzedDataProvider& in, const std::string& path) {
  std::string bytes = ReadFileOr(path);
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      bytes = in.ConsumeRandomLengthString(3000);
      break;
    case 1: {
      const auto at = in.ConsumeIntegralInRange<std::size_t>(0, bytes.size());
      const std::string patch = in.ConsumeRandomLengthString(16);
      bytes.replace(at, std::min(patch.size(), bytes.size() - at), patch);
      break;
    }
    case 2:
      bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, bytes.size()));
      break;
    case 3:
      fs::remove(path);
      return;
    case 4:
      fs::remove(path);
      MakeDirs(path);
      return;
    case 5:
      fs::remove(path);
      MakeFifo(path);
      return;
    case 6:
      if (!bytes.empty()) bytes[in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1)] = '\xFF';  // a length byte
      break;
    default:
      bytes += in.ConsumeRandomLengthString(200);
      break;
  }
  WriteFile(path, bytes);
}

// Names the ladder creates in the sample installation (its work files, new
// lists, theme directories and their files, its journal): something in the
// way of one is "a directory where a file should be" or the other way round.
const std::vector<std::string> kMadeNames = {
    "data/users.new",        "data/fbases.new",          "data/mbases.new",         "data/event.new",
    "data/servers.new",      "data/theme.new",           "data/newgroups.temp",     "data/GAMES.dfx",
    "data/UTILS.tmp",        "data/GAMES.newscn",        "msgs/general.newscn",     "themes",
    "themes/default",        "themes/default/text",      "themes/bluewave/menus",   "themes/default/theme.ini",
    "themes/default/prompts.txt", "themes/default/prompts.bak", "themes/default/theme.ini.tmp", "ZEDA",
    ".tavrin-journal",       "data/users.new.tmp"};

void Block(FuzzedDataProvider& in) {
  const std::string& name = kMadeNames[in.ConsumeIntegralInRange<std::size_t>(0, kMadeNames.size() - 1)];
  if (fs::exists(fs::symlink_status(name))) return;
  const fs::path parent = fs::path(name).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return;  // a damage before put a file where the directory goes
  }
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      MakeFifo(name);
      break;
    case 1:
      WriteFile(name, in.ConsumeRandomLengthString(64));
      break;
    default:
      WriteFile(name + "/inside", "keeps the directory from being removed");
      break;
  }
}

// A str field of the prefix: a text from `choices`, or the input's bytes
// (length byte included) kept relative.
void ChoosePath(FuzzedDataProvider& in, std::string& config, std::size_t offset, const std::vector<std::string>& choices) {
  const std::size_t pick = in.ConsumeIntegral<std::uint8_t>() % (choices.size() + 2);
  if (pick == 0) return;  // as the sample has it
  std::uint8_t field[81] = {};
  if (pick <= choices.size()) {
    ref::Assign(field, 80, choices[pick - 1]);
  } else {
    const std::string raw = in.ConsumeBytesAsString(81);
    std::copy(raw.begin(), raw.end(), field);
    KeepPathRelative(field, 80);
  }
  std::copy(std::begin(field), std::end(field), config.begin() + static_cast<std::ptrdiff_t>(offset));
}

void SetPrefix(FuzzedDataProvider& in) {
  if (!IsFile("tavrin.dat")) return;
  std::string config = ReadFileOr("tavrin.dat");
  if (config.size() < 179) return;
  const auto stamp = in.ConsumeIntegral<std::uint8_t>();
  if (stamp % 4 == 1) {
    std::uint8_t field[9] = {};
    ref::Assign(field, 8, kRevisions[stamp / 4 % kRevisionCount]);
    std::copy(std::begin(field), std::end(field), config.begin());
  } else if (stamp % 4 == 2) {
    const std::string raw = in.ConsumeBytesAsString(9);
    std::copy(raw.begin(), raw.end(), config.begin());
  }
  ChoosePath(in, config, 17, kSystemPaths);
  ChoosePath(in, config, 98, kDataPaths);
  WriteFile("tavrin.dat", config);
}

// Every path field of the base lists and theme records stays relative, in
// whichever layout the program may take the file for.
template <std::size_t N>
void KeepRecordPathsRelative(const std::string& path, const layout::Layout<N>& layout,
                             std::initializer_list<std::string_view> fields) {
  if (!IsFile(path)) return;
  std::string bytes = ReadFileOr(path);
  for (std::size_t at = 0; at + layout.size <= bytes.size(); at += layout.size)
    for (std::string_view name : fields) {
      const layout::Field& f = layout[name];
      KeepPathRelative(reinterpret_cast<std::uint8_t*>(bytes.data() + at + f.offset), f.type.capacity);
    }
  WriteFile(path, bytes);
}

void KeepPathsRelative() {
  for (const std::string& data : {std::string("data/"), std::string("")}) {
    KeepRecordPathsRelative(data + "mbases.dat", bases::kRecMsgBaseDataA37, {"FileName", "Path"});
    KeepRecordPathsRelative(data + "mbases.dat", bases::kRecMsgBaseDataA39, {"FileName", "Path"});
    KeepRecordPathsRelative(data + "fbases.dat", bases::kRecFileBaseDataA37, {"FileName", "Path"});
    KeepRecordPathsRelative(data + "fbases.dat", bases::kRecFileBaseDataA39, {"FileName", "Path"});
    KeepRecordPathsRelative(data + "theme.dat", themes::kRecThemeDataA3, {"FileName", "TextPath", "MenuPath", "ScriptPath"});
    KeepRecordPathsRelative(data + "theme.dat", themes::kRecThemeDataA19, {"FileName", "TextPath", "MenuPath", "ScriptPath"});
  }
}

void Build(FuzzedDataProvider& in) {
  const std::string root = FreshCase();
  const std::size_t revision = in.ConsumeIntegralInRange<std::size_t>(0, kRevisionCount - 1);
  fs::copy(TemplateDir(revision), root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::vector<std::string>& files = g_files[revision];
  for (int n = in.ConsumeIntegralInRange<int>(0, 5); n > 0 && in.remaining_bytes() > 0; --n) {
    const bool config = in.ConsumeIntegral<std::uint8_t>() % 4 == 0;
    const std::string& path = config ? std::string("tavrin.dat") : files[in.ConsumeIntegralInRange<std::size_t>(0, files.size() - 1)];
    if (fs::exists(fs::symlink_status(path)) && !IsFile(path)) continue;  // damaged already
    DamageFile(in, path);
  }
  for (int n = in.ConsumeIntegralInRange<int>(0, 2); n > 0 && in.remaining_bytes() > 0; --n) Block(in);
  SetPrefix(in);
  KeepPathsRelative();
}

// ---- the run --------------------------------------------------------------------

std::string StampBytes() {
  const std::string config = ReadFileOr("tavrin.dat");
  return config.size() >= 9 ? config.substr(0, 9) : config;
}

bool IsKnown(const std::string& stampField) {
  if (stampField.size() < 9) return false;
  const std::string text = ref::Text(reinterpret_cast<const std::uint8_t*>(stampField.data()), 8);
  return std::find(std::begin(kRevisions), std::end(kRevisions), text) != std::end(kRevisions);
}

void RunOnce(const std::vector<std::string>& args, const std::string& which) {
  const std::string before = StampBytes();
  int status = -1;
  const std::string out = Captured([&] { status = RunUpdater(args); });
  if (::chdir(".") != 0) Finding("the working directory is gone");
  const std::string banner = "\n" + std::string(kBanner) + "\n\n";
  Expect(status == 0 || status == 1, which + " ended with status " + std::to_string(status));
  Expect(out.rfind(banner, 0) == 0, which + " did not start with the banner");
  Expect(!out.empty() && out.back() == '\n', which + " left its last line unfinished: \"" + Describe(out) + "\"");
  Expect(!fs::exists(fs::symlink_status(kJournalDir)), which + " left its journal behind:\n" + out);
  const std::string after = StampBytes();
  Expect(after == before || IsKnown(after), which + " stored the stamp \"" + Describe(after) + "\"");
}

}  // namespace
}  // namespace tav::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tav::fuzz::EnterSandbox(argc, argv);
  tav::fuzz::MakeTemplates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  FuzzedDataProvider in(data, size);
  const auto how = in.ConsumeIntegral<std::uint8_t>();
  Build(in);
  static const std::vector<std::string> kArgs[] = {{}, {"PASSWORD"}, {"password"}, {"other", "PASSWORD"}};
  const std::vector<std::string>& args = kArgs[how % 4];
  RunOnce(args, "the run");
  if ((how & 4) != 0) RunOnce(args, "the second run");
  return 0;
}
