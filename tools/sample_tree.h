// The parts of a sample tree: where its files lie, what its bases and
// themes are called, the dates it holds, and the writer of each group of
// files (one source file each).
//
// Tree, relative to the BBS root (the records hold the same relative paths
// with a `SystemPath` of "./", or all of them behind the tree's absolute
// path):
//   tavrin.dat                   the configuration record
//   data/                        users, base lists, groups, events, servers,
//                                themes, prompts, the file lists (".dir")
//                                and the file-base scan files
//   msgs/                        lastread (".jlr") and scan files of the
//                                message bases
//   files/<base>/                the files the lists name, most of them
//   text|menus|scripts/<Theme>/  the old theme directories
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/dates.h"
#include "lib/strings.h"
#include "tools/sample.h"
#include "tools/sample_support.h"

namespace tav::sample {

inline constexpr std::string_view kDataDir = "data/";
inline constexpr std::string_view kMsgDir = "msgs/";
inline constexpr std::string_view kFilesDir = "files/";
// The three old directories of a theme.
inline constexpr std::array<std::string_view, 3> kThemeKinds = {"text/", "menus/", "scripts/"};

// The tree being written.
struct Installation {
  const Options& options;
  std::string root;  // empty, or the tree's absolute path with a trailing "/"
  TreeWriter& tree;

  // What a record holds for a path below the BBS root: the path itself
  // (the updater runs in the root), or the path behind the absolute root.
  std::string Text(std::string_view relative) const { return Join({root, relative}); }
  std::string SystemPath() const { return root.empty() ? "./" : root; }
  // Where a data file lies, below the root.
  std::string DataFile(std::string_view name) const { return Join({kDataDir, name}); }
};

// ---- names (sample_names.cpp) -----------------------------------------------------

// The i-th name of a list, numbered from the second round on ("Amber",
// ..., "Amber2"): unique as long as no listed name ends in a digit.
template <std::size_t N>
std::string Numbered(const std::string_view (&names)[N], std::uint32_t i) {
  const std::uint32_t round = i / static_cast<std::uint32_t>(N);
  std::string name(names[i % N]);
  if (round > 0) name += IntToStr(round + 1);
  return name;
}

std::string MsgBaseFileName(std::uint32_t i);
std::string FileBaseFileName(std::uint32_t i);
std::string FileBaseDir(std::uint32_t i);  // "files/utils/"
std::string ThemeFileName(std::uint32_t i);
std::string ThemeDir(std::string_view kind, std::uint32_t i);  // "scripts/Default/"
std::string TemplateDir(std::uint32_t i);
// The handle of user record i + 1 (the file lists name uploaders by it).
std::string UserHandle(std::uint64_t seed, std::uint32_t i);
// The longest path (below the root) a record holds, the updater's own
// "themes/", "webroot/" and "attach/" included.
std::size_t LongestStoredPath(const Options& options);

// ---- dates (sample_names.cpp) -----------------------------------------------------

// A date and time between the two years, valid in every field.
DosDateTime RandomDate(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear);
std::uint32_t RandomDos(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear);
// "MM/DD/YY".
std::string RandomDateText(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear);
// A modification time between 1996 and 2004, in even seconds (the DOS
// times the theme copy keeps count two-second steps).
std::int64_t RandomFileTime(Rng& rng);
std::string TwoDigits(std::uint32_t n);

// ---- the files ------------------------------------------------------------------------

bool WriteConfig(const Installation& at);      // sample_config.cpp
bool WriteGroups(const Installation& at);      // sample_config.cpp
bool WriteEvents(const Installation& at);      // sample_config.cpp
bool WriteServers(const Installation& at);     // sample_config.cpp
bool WriteUsers(const Installation& at);       // sample_users.cpp
bool WriteMsgBases(const Installation& at);    // sample_bases.cpp
bool WriteFileBases(const Installation& at, Summary& summary);  // sample_bases.cpp
bool WriteThemes(const Installation& at);      // sample_themes.cpp

}  // namespace tav::sample
