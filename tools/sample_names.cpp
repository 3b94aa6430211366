// Names and dates of the sample tree: what its bases, themes and users
// are called, and the dates it holds, all drawn from the seed.
#include <algorithm>

#include "tools/sample_tree.h"

namespace tav::sample {
namespace {

// The order of these lists is part of the output: names are chosen by index or by a draw, so
// inserting or moving an entry renames things in trees made from the same seed.
constexpr std::string_view kMsgTopics[] = {"general", "sysops", "coding", "hardware", "retro", "music",
                                           "movies",  "sports", "science", "trading", "help",  "news",
                                           "games",   "art",    "humor",   "networks"};
constexpr std::string_view kFileTopics[] = {"UTILS", "GAMES",    "DOCS",  "DEMOS",  "FONTS", "MUSIC",
                                            "PATCHES", "DRIVERS", "GRAPHICS", "COMMS", "SOURCE", "NEWS"};
constexpr std::string_view kThemeNames[] = {"Default", "BlueWave", "Amber", "NightOwl", "Retro",
                                            "Ocean",   "Ember",    "Forest", "Neon",    "Slate"};
constexpr std::string_view kAliases[] = {"Zephyr", "Cipher", "Nomad", "Vortex", "Pixel", "Raven", "Glitch",
                                         "Echo",   "Falcon", "Wraith", "Static", "Orbit", "Quasar", "Drift"};
}  // namespace

std::string MsgBaseFileName(std::uint32_t i) { return Numbered(kMsgTopics, i); }
std::string FileBaseFileName(std::uint32_t i) { return Numbered(kFileTopics, i); }
// The directory is the lower-cased file name, although the topics are in upper case. The trailing
// "/" lets callers append a name directly.
std::string FileBaseDir(std::uint32_t i) { return Join({kFilesDir, LowerStr(FileBaseFileName(i)), "/"}); }
std::string ThemeFileName(std::uint32_t i) { return Numbered(kThemeNames, i); }
std::string ThemeDir(std::string_view kind, std::uint32_t i) { return Join({kind, ThemeFileName(i), "/"}); }
// Unlike ThemeDir, which keeps the theme name's case, this lowers it, so the two spell the same
// theme differently.
std::string TemplateDir(std::uint32_t i) { return Join({"templates/", LowerStr(ThemeFileName(i)), "/"}); }

// A stream per user makes the handle depend on the seed and `i` alone, so it can be asked for in
// any order. The suffix keeps handles unique when aliases repeat: users 0 and 14 end in 1 and 15.
std::string UserHandle(std::uint64_t seed, std::uint32_t i) {
  Rng rng(seed, "handle", i);
  return std::string(rng.Pick(kAliases)) + IntToStr(i + 1);
}

// Measures paths relative to the tree, including their final "/". With no file bases and no themes
// the result is 15, the length of "doors/dropfile/".
std::size_t LongestStoredPath(const Options& o) {
  std::size_t longest = 0;
  for (const std::string_view fixed : {"semaphore/", "doors/dropfile/", "webdocs/", "webroot/", "attach/"})
    longest = std::max(longest, fixed.size());
  for (std::uint32_t i = 0; i < o.fileBases; ++i) longest = std::max(longest, FileBaseDir(i).size());
  for (std::uint32_t i = 0; i < o.themes; ++i) {
    longest = std::max(longest, TemplateDir(i).size());
    for (const std::string_view kind : kThemeKinds) longest = std::max(longest, ThemeDir(kind, i).size());
  }
  return longest;
}

// The day stops at 28 so that it exists in every month, and the seconds are even because DOS times
// count in steps of two. The draws stand in separate statements, which fixes their order.
DosDateTime RandomDate(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear) {
  DosDateTime t{};
  t.year = static_cast<std::uint16_t>(rng.Between(fromYear, toYear));
  t.month = static_cast<std::uint16_t>(rng.Between(1, 12));
  t.day = static_cast<std::uint16_t>(rng.Between(1, 28));
  t.hour = static_cast<std::uint16_t>(rng.Below(24));
  t.minute = static_cast<std::uint16_t>(rng.Below(60));
  t.second = static_cast<std::uint16_t>(2 * rng.Below(30));
  return t;
}

// The packed DOS form counts years from 1980, so `fromYear` must not be earlier.
std::uint32_t RandomDos(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear) {
  return PackDosDate(RandomDate(rng, fromYear, toYear));
}

// Keeps the last two digits: 7 gives "07" and 123 gives "23".
std::string TwoDigits(std::uint32_t n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Gives MM/DD/YY, so the century is lost and 2004 becomes "04". The time of day is drawn too, so
// this advances `rng` exactly as far as RandomDate does.
std::string RandomDateText(Rng& rng, std::uint16_t fromYear, std::uint16_t toYear) {
  const DosDateTime t = RandomDate(rng, fromYear, toYear);
  return TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + TwoDigits(t.year % 100u);
}

std::int64_t RandomFileTime(Rng& rng) {
  // Midnight UTC on 1 January 1996. A day has 43200 steps of two seconds, and nine years of 365
  // days leave out three leap days, so the times end on 28 December 2004.
  constexpr std::int64_t k1996 = 820454400;
  return k1996 + 2 * static_cast<std::int64_t>(rng.Below(9 * 365 * 43200));
}

}  // namespace tav::sample
