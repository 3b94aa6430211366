// Theme directory conversion: every theme of "theme.dat" moves from three
// separate old directories and a prompt file in the data directory into one
// directory of its own under the system directory's "themes", described by
// its "theme.ini". "theme.dat" is gone afterwards.
//
// The copy pass builds all theme directories first; only then does the
// removal pass empty the old directories, and only for themes whose files
// were all copied, so an interruption or a failed copy never loses a file.
// The removal pass trusts nothing it did not read and never empties a
// directory that holds the installation itself or a theme just built.
#include <string>
#include <string_view>
#include <vector>

#include "config/steps.h"
#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/dirs.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/strings.h"
#include "themes/steps.h"
#include "themes/themes.h"

namespace tav {
namespace themes {
namespace {

constexpr layout::Field kFileName = kRecThemeDataA19["FileName"];
constexpr layout::Field kTextPath = kRecThemeDataA19["TextPath"];
constexpr layout::Field kMenuPath = kRecThemeDataA19["MenuPath"];
constexpr layout::Field kScriptPath = kRecThemeDataA19["ScriptPath"];

std::string Text(const ThemeRecordA19& r, const layout::Field& f) { return GetStr(r, f.offset, f.type.capacity); }

// A theme directory is named by the theme's file name; a name that is a
// path of its own (with "/" or "..") or "." would put the directory, and
// everything the step writes and later erases for the theme, outside the
// themes root or onto the root itself. A zero byte (a damaged length byte
// shows the field's padding) makes a name no directory can have: refused
// alike, so the step goes on instead of ending the program.
bool IsSafeThemeName(const std::string& fileName) {
  return fileName.find('/') == std::string::npos && fileName.find("..") == std::string::npos && fileName != "." &&
         fileName.find('\0') == std::string::npos;
}

// Whether `inner` is `outer` or lies below it; both resolved.
bool IsOrContains(const std::string& outer, const std::string& inner) {
  if (outer == inner || outer == "/") return true;
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

enum class Outcome { NotConverted, Incomplete, Complete, NoDirectory };

struct Installation {
  std::string systemDir;
  std::string dataDir;
  std::string themesRoot;
};

// Copies the three old directories and the prompt file; false at the first
// that fails, the rest are skipped.
bool CopyTheme(const ThemeRecordA19& r, const Installation& at, const std::string& themeDir) {
  return CopyThemeFiles(Text(r, kTextPath), Join({themeDir, "text", "/"}), at.systemDir) &&
         CopyThemeFiles(Text(r, kMenuPath), Join({themeDir, "menus", "/"}), at.systemDir) &&
         CopyThemeFiles(Text(r, kScriptPath), Join({themeDir, "scripts", "/"}), at.systemDir) &&
         CopyFile(Join({at.dataDir, Text(r, kFileName), ".txt"}), Join({themeDir, "prompts.txt"}), false);
}

Outcome ConvertTheme(const ThemeRecordA19& r, const Installation& at, ProtectedDirs& guard) {
  const std::string fileName = Text(r, kFileName);
  if (fileName.empty()) return Outcome::NotConverted;
  console::Line(Join({"    - Converting: ", fileName}));
  if (!IsSafeThemeName(fileName)) {
    console::Line("       - Theme file name holds a path, theme not converted");
    return Outcome::NotConverted;
  }
  const std::string themeDir = Join({at.themesRoot, "/", LowerStr(fileName), "/"});
  for (const std::string& dir : {themeDir, Join({themeDir, "text", "/"}), Join({themeDir, "menus", "/"}),
                                 Join({themeDir, "scripts", "/"})}) {
    if (!CreateDirPath(dir)) {
      console::Line(Join({"Unable to create directory structure at: ", themeDir}));
      return Outcome::NoDirectory;
    }
    guard.Add(dir);
  }
  console::Line("       - Copy theme files (may take a few minutes)");
  const bool copied = CopyTheme(r, at, themeDir);
  if (!copied) console::Line("Error copying files. You may need to restore backup");
  console::Line("       - Updating theme prompts");
  ConvertPrompts(Join({at.dataDir, "prompts.dat"}), Join({themeDir, "prompts.txt"}));
  WriteThemeIni(Join({themeDir, "theme.ini"}), r);
  return copied ? Outcome::Complete : Outcome::Incomplete;
}

// The removal pass over the records the copy pass converted completely.
void RemoveOldThemes(RecordFile& themes, const std::vector<bool>& complete, const Installation& at,
                     const ProtectedDirs& guard) {
  ThemeRecordA19 r{};
  if (themes.Seek(0) != kOk) {
    console::Line("Error reading theme.dat: old theme data was not removed");
    return;
  }
  for (std::size_t i = 0; i < complete.size(); ++i) {
    if (themes.ReadRecord(r.data()) != kOk) {
      console::Line("Error reading theme.dat: old theme data was not removed");
      return;
    }
    if (!complete[i]) continue;
    RemoveOldThemeDir(Text(r, kTextPath), guard);
    RemoveOldThemeDir(Text(r, kMenuPath), guard);
    RemoveOldThemeDir(Text(r, kScriptPath), guard);
    EraseFile(Join({at.dataDir, Text(r, kFileName), ".txt"}));
  }
}

}  // namespace

void ProtectedDirs::Add(const std::string& dir) {
  std::string resolved;
  if (ResolvePath(dir, resolved)) resolved_.push_back(resolved);
}

bool ProtectedDirs::Refuses(const std::string& dir) const {
  std::string resolved;
  if (!ResolvePath(dir, resolved)) return true;
  for (const std::string& kept : resolved_)
    if (IsOrContains(resolved, kept)) return true;
  return false;
}

void RemoveOldThemeDir(const std::string& path, const ProtectedDirs& guard) {
  if (path.empty()) return;
  // A refused directory is reported like one that cannot be removed; one
  // that cannot be resolved does not exist and would be reported anyway.
  if (!guard.Refuses(path)) {
    CleanDirectory(AddSlash(path), "");
    if (RemoveDir(path)) return;
  }
  console::Line(Join({"Unable to remove: ", path}));
  console::Line("You may have subdirectories that need to be manually moved");
}

}  // namespace themes

ProgramEnd ConvertThemes() {
  using namespace themes;
  const ConfigPrefix& prefix = Prefix();
  const Installation at{prefix.SystemPath(), prefix.DataPath(), Join({prefix.SystemPath(), "themes"})};
  console::Line(Join({"- Converting theme data (", at.systemDir, ":", at.dataDir, ")"}));
  console::Line();
  if (!CreateDirPath(at.themesRoot)) {
    console::Line("Cannot create themes directory");
    return std::nullopt;
  }
  RecordFile themes(DataFile("theme.dat"));
  if (OpenForReading(themes, kRecThemeDataA19.size) != kOk) {
    console::Line("Cannot open themes");
    return std::nullopt;
  }

  // The installation's own directories; the BBS root is the working directory.
  ProtectedDirs guard;
  for (const std::string& dir : {at.systemDir, at.dataDir, at.themesRoot, std::string(".")}) guard.Add(dir);

  std::vector<bool> complete(static_cast<std::size_t>(themes.Size()));
  ThemeRecordA19 r{};
  for (std::size_t i = 0; i < complete.size(); ++i) {
    if (themes.ReadRecord(r.data()) != kOk) {
      console::Line("Critical error while reading theme.dat");
      themes.Close();
      return 1;
    }
    const Outcome outcome = ConvertTheme(r, at, guard);
    if (outcome == Outcome::NoDirectory) return 1;
    complete[i] = outcome == Outcome::Complete;
  }

  console::Line("   - Updating/removing old theme data");
  RemoveOldThemes(themes, complete, at, guard);
  themes.Close();
  EraseFile(DataFile("theme.dat"));
  console::Line();
  ConvertConfigThemes();
  return std::nullopt;
}

}  // namespace tav
