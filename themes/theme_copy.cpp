// Copy of one old theme directory (display files, menus or scripts) into a
// sub-directory of the new theme directory.
//
// The tool programs "ZEDA" and "QORL" and the settings file "ZEDA.INI" used
// to be kept with the theme files; they belong to the system directory, so
// they are copied there instead. Sub-directories are not descended into.
#include <array>
#include <string_view>
#include <vector>

#include "lib/console.h"
#include "lib/dirs.h"
#include "lib/fileops.h"
#include "lib/strings.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

constexpr std::array<std::string_view, 3> kToolFiles = {"ZEDA", "QORL", "ZEDA.INI"};

// Whole names only, in any letter case: "ZEDA.EXE" is an ordinary file.
bool IsToolFile(const std::string& name) {
  const std::string upper = UpperStr(name);
  for (std::string_view tool : kToolFiles)
    if (upper == tool) return true;
  return false;
}

}  // namespace

bool CopyThemeFiles(const std::string& source, const std::string& target, const std::string& toolTarget) {
  if (!DirExists(source) || !DirExists(target)) {
    console::Line(Join({"Directory does not exist: ", source, " > ", target}));
    return false;
  }
  const std::string from = AddSlash(source);
  const std::string to = AddSlash(target);
  // Every entry (mask 63); only the directory bit of each is wanted.
  std::vector<NamedEntry> entries;
  if (!ListEntryKinds(from, entries)) {
    console::Line(Join({"Cannot copy ", from}));
    return false;
  }
  for (const NamedEntry& entry : entries) {
    if (entry.isDirectory) continue;
    const bool toTools = IsToolFile(entry.name) && !toolTarget.empty();
    const std::string destination = Join({toTools ? toolTarget : to, entry.name});
    if (!CopyFile(Join({from, entry.name}), destination, true)) {
      console::Line(Join({"Cannot copy ", from, entry.name}));
      return false;
    }
  }
  return true;
}

}  // namespace tav::themes
