// The theme conversions through their steps. ConvertThemeData rewrites a
// "theme.dat" that holds the input; ConvertThemes moves the themes of an
// input "theme.dat" (names and directories chosen from a few or taken from
// the input) out of a small tree of old theme directories. What must hold
// whatever the records say: every directory the step makes lies under the
// themes root, a file that disappears from an old directory has a copy of
// the same name and bytes elsewhere, a theme prompt file that disappears
// survives as a theme's prompt file or its backup, and the step ends as
// its rules say.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "themes/steps.h"
#include "themes/themes.h"

namespace tav::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace themes;

const layout::Field kFileName = kRecThemeDataA19["FileName"];
const layout::Field kPaths[] = {kRecThemeDataA19["TextPath"], kRecThemeDataA19["MenuPath"],
                                kRecThemeDataA19["ScriptPath"]};

// ---- ConvertThemeData ---------------------------------------------------------

void CheckThemeData(FuzzedDataProvider& in) {
  FreshCase();
  UsePaths("data/", "sys/");
  MakeDirs("data");
  const Standing standing = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const std::string old = in.ConsumeRemainingBytesAsString();
  PlaceInput("data/theme.dat", standing, old);
  ProgramEnd end;
  const std::string out = Captured([&] { end = ConvertThemeData(); });
  const std::string label = "Updating Theme definitions: 1.10 -> 1.12 : ";
  Expect(!IsFile("data/theme.new"), "ConvertThemeData left theme.new behind");
  if (standing != Standing::File) {
    Expect(end == 0 && out == label + "Unable to open theme.dat\n", "ConvertThemeData printed \"" + Describe(out) + "\"");
    return;
  }
  Expect(!end && out == label + "DONE\n", "ConvertThemeData printed \"" + Describe(out) + "\"");
  std::string want;
  for (const Record& r : WholeRecords(old, kRecThemeDataA3.size)) {
    ThemeRecordA19 rec{};
    ConvertThemeRecord(r, rec);
    want.append(rec.begin(), rec.end());
  }
  Expect(ReadFileOr("data/theme.dat") == want, "ConvertThemeData: theme.dat is not the converted records");
}

// ---- ConvertThemes --------------------------------------------------------------

const std::vector<std::string> kThemeNames = {"Default", "blue", "BLUE", "", "a/b", "..", "x..y", ".", "blocked"};
const std::vector<std::string> kOldDirs = {"old/text/", "old/menus/", "old/scripts/", "old/shared/", "",
                                          "old/missing/", "data/", ".", "sys/", "sys/themes/default/text/",
                                          "old/text"};
const std::vector<std::string> kSystemPaths = {"sys/", "", "./", "sys", "plain/"};

// The old theme directories: display files, menus, scripts, a directory
// shared by themes, a sub-directory that is not copied, and the tool files
// (with equal bytes wherever they are, as they go to one place).
void BuildOldTree(FuzzedDataProvider& in) {
  WriteFile("old/text/welcome.ans", "welcome");
  WriteFile("old/text/ZEDA", "tool");
  WriteFile("old/text/sub/inner.txt", "not copied");
  WriteFile("old/menus/main.mnu", "menu");
  WriteFile("old/menus/Qorl", "tool");
  WriteFile("old/scripts/vote.scr", "script");
  WriteFile("old/scripts/zeda.ini", "tool");
  WriteFile("old/shared/shared.ans", in.ConsumeRandomLengthString(64));
  if (in.ConsumeBool()) MakeFifo("old/shared/pipe");
  if (in.ConsumeBool()) WriteFile("old/shared/" + std::string(244, 'L') + ".ans", "long name");
  WriteFile("sys/themes/blocked", "a file where a theme directory would go");
  WriteFile("plain", "a file where the system directory would go");
  WriteFile("data/users.dat", "users");
}

std::string Chosen(FuzzedDataProvider& in, const std::vector<std::string>& choices) {
  return choices[in.ConsumeIntegral<std::uint8_t>() % choices.size()];
}

Record ThemeRecord(FuzzedDataProvider& in) {
  Record rec = in.ConsumeBytes<std::uint8_t>(kRecThemeDataA19.size);
  rec.resize(kRecThemeDataA19.size, 0);
  // The name is the step's own business: it must refuse a path. Only a NUL
  // byte is replaced, since the harness could not name such a file.
  if (in.ConsumeIntegral<std::uint8_t>() % 4 != 0) {
    std::fill(rec.begin() + kFileName.offset, rec.begin() + kFileName.End(), 0);
    ref::Assign(rec.data() + kFileName.offset, kFileName.type.capacity, Chosen(in, kThemeNames));
  }
  for (std::uint32_t i = kFileName.offset + 1; i < kFileName.End(); ++i)
    if (rec[i] == 0) rec[i] = '_';
  for (const layout::Field& f : kPaths) {
    if (in.ConsumeIntegral<std::uint8_t>() % 4 != 0) {
      std::fill(rec.begin() + f.offset, rec.begin() + f.End(), 0);
      ref::Assign(rec.data() + f.offset, f.type.capacity, Chosen(in, kOldDirs));
    }
    for (std::uint32_t i = f.offset + 1; i < f.End(); ++i)
      if (rec[i] == 0) rec[i] = '_';
    KeepPathRelative(rec, f);
  }
  return rec;
}

std::string NameOf(const Record& r) { return ref::Text(r.data() + kFileName.offset, kFileName.type.capacity); }

bool IsSafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos && name != "." &&
         name.find('\0') == std::string::npos;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Normal(const std::string& path) {
  std::string n = fs::path(path.empty() ? "." : path).lexically_normal().string();
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

bool Within(const std::string& root, const std::string& path) {
  const std::string r = Normal(root), p = Normal(path);
  return r == "." || p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

std::map<std::string, std::string> RegularFiles() {
  std::map<std::string, std::string> files;
  for (const std::string& p : ListTree(".")) {
    std::string bytes;
    if (ReadFile(p, bytes)) files[p] = bytes;
  }
  return files;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CheckThemes(FuzzedDataProvider& in) {
  FreshCase();
  const std::string systemPath = Chosen(in, kSystemPaths);
  UsePaths("data/", systemPath);
  BuildOldTree(in);
  Record config(5282, 0);
  ref::Assign(config.data() + 17, 80, systemPath);
  WriteFile("tavrin.dat", config);
  PlaceInput("data/prompts.dat", StandingFrom(in.ConsumeIntegral<std::uint8_t>()), in.ConsumeRandomLengthString(300));
  std::vector<Record> records(in.ConsumeIntegralInRange<std::size_t>(0, 3));
  std::set<std::string> lowerNames;
  bool namesShared = false;
  for (Record& r : records) {
    r = ThemeRecord(in);
    const std::string name = NameOf(r);
    if (!name.empty()) namesShared = !lowerNames.insert(Lower(name)).second || namesShared;
    if (IsSafeName(name) && !fs::exists(fs::symlink_status("data/" + name + ".txt")))
      PlaceInput("data/" + name + ".txt", StandingFrom(in.ConsumeIntegral<std::uint8_t>()),
                 in.ConsumeRandomLengthString(300));
  }
  WriteFile("data/theme.dat", Concat(records));
  std::set<std::string> dirsBefore;
  for (const std::string& p : ListTree(".")) dirsBefore.insert(p);
  const std::map<std::string, std::string> before = RegularFiles();

  ProgramEnd end;
  const std::string out = Captured([&] { end = ConvertThemes(); });

  const std::string themesRoot = systemPath + "themes";
  for (const std::string& p : ListTree("."))
    if (p.back() == '/' && dirsBefore.count(p) == 0)
      Expect(Within(themesRoot, p), "ConvertThemes made the directory " + Describe(p) + " outside the themes root");
  const bool rootFailed = systemPath == "plain/";
  const bool blocked = out.find("Unable to create directory structure at: ") != std::string::npos;
  if (rootFailed) Expect(!end && out.find("Cannot create themes directory\n") != std::string::npos, "ConvertThemes: no themes root");
  Expect(end == (blocked ? ProgramEnd(1) : std::nullopt), "ConvertThemes ended with the wrong result");
  const bool finished = !rootFailed && !blocked;
  Expect(IsFile("data/theme.dat") == !finished, "ConvertThemes: theme.dat erased or kept wrongly");
  // A theme name that is a path is refused (when the step got to it).
  for (const Record& r : records) {
    const std::string name = NameOf(r);
    if (finished && !name.empty() && !IsSafeName(name))
      Expect(out.find("    - Converting: " + name + "\n       - Theme file name holds a path, theme not converted\n") !=
                 std::string::npos,
             "ConvertThemes did not refuse the theme name " + Describe(name));
  }
  if (finished)
    for (const Record& r : records)
      if (IsSafeName(NameOf(r)))
        Expect(IsFile(themesRoot + "/" + Lower(NameOf(r)) + "/theme.ini"), "ConvertThemes wrote no theme.ini for " + Describe(NameOf(r)));
  // Themes of one name share a directory and the later one's files win, as
  // the rules say; only without such a pair must every file survive.
  if (namesShared) return;
  const std::map<std::string, std::string> after = RegularFiles();
  for (const auto& [path, bytes] : before) {
    if (after.count(path) != 0 || path == "data/theme.dat") continue;
    const bool prompt = path.rfind("data/", 0) == 0 && path.size() > 4 && path.substr(path.size() - 4) == ".txt";
    bool kept = false;
    for (const auto& [other, otherBytes] : after) {
      const std::string base = BaseName(other);
      // Tool files go to the system directory + their name, no separator put in.
      const bool sameName = base == BaseName(path) || Normal(other) == Normal(systemPath + BaseName(path)) ||
                            (prompt && (base == "prompts.txt" || base == "prompts.bak"));
      kept = kept || (sameName && otherBytes == bytes);
    }
    Expect(kept, "ConvertThemes lost " + Describe(path));
  }
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    tav::fuzz::CheckThemeData(in);
  } else {
    tav::fuzz::CheckThemes(in);
  }
  return 0;
}
