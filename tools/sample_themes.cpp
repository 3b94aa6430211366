// The themes of the sample tree: "theme.dat", the old text, menu and
// script directories of each theme, its prompt file, the default prompt
// set "prompts.dat" and "default.bak".
#include <array>
#include <vector>

#include "themes/layouts.h"
#include "tools/sample_tree.h"

namespace tav::sample {
namespace {

using themes::kRecBarData;
using themes::kRecThemeDataA3;

// PromptNumber writes three digits, so this must not exceed 1000.
constexpr std::uint32_t kPromptCount = static_cast<std::uint32_t>(themes::kPromptCount);

// Fills one bar record inside a theme record. `bar` has to be the bar's own sub-span, since the
// offsets count from its start. The draws run from left to right along the chain, on the theme's
// generator, so adding one changes the rest of the theme.
void BuildBar(Bytes bar, Rng& rng) {
  const auto& B = kRecBarData;
  Fields(bar)
      .Set(IntNamed(B, "Size"), rng.Between(10, 40))
      .Set(IntNamed(B, "LowChar"), 176)
      .Set(IntNamed(B, "LowAttr"), 8)
      .Set(IntNamed(B, "HighChar"), 219)
      .Set(IntNamed(B, "HighAttr"), rng.Between(9, 15))
      .Set(IntNamed(B, "Format"), rng.Below(3))
      .Set(IntNamed(B, "Y"), rng.Between(1, 24))
      .Set(IntNamed(B, "Active"), rng.Below(2))
      .Set(IntNamed(B, "X"), rng.Between(1, 60))
      .Fill(BytesAt(B, 9), rng);
}

// Fills one zeroed theme record from a stream of its own, so a theme's values stay the same
// however many themes are made. `rec` lies in the caller's vector and must not be kept beyond this
// call.
void BuildTheme(Bytes rec, const Installation& at, std::uint32_t i) {
  const auto& L = kRecThemeDataA3;
  Rng rng(at.options.seed, "theme", i);
  // Theme 0 gets the ASCII, ANSI and light-bar flags; theme 1 gets ASCII, ANSI and default; theme
  // 2 has all four named flags plus 0x100. The pattern repeats every six themes, apart from theme
  // 0 lacking the default flag.
  const std::uint32_t flags = themes::kFlagAscii | themes::kFlagAnsi | (i % 2 == 0 ? themes::kFlagLightBar : 0u) |
                              (i == 0 ? 0u : themes::kFlagDefault) | (i % 3 == 2 ? 0x100u : 0u);
  Fields f(rec);
  // The three paths take kThemeKinds in the order text, menus, scripts. WriteThemeDir and
  // ThemeFileSplit rely on the same order, so the paths stored here name the directories the files
  // really go to.
  f.Set(IntNamed(L, "Flags"), flags)
      .Set(StrNamed(L, "FileName"), ThemeFileName(i))
      .Set(StrNamed(L, "Name"), "The " + ThemeFileName(i) + " theme")
      .Set(StrNamed(L, "TextPath"), at.Text(ThemeDir(kThemeKinds[0], i)))
      .Set(StrNamed(L, "MenuPath"), at.Text(ThemeDir(kThemeKinds[1], i)))
      .Set(StrNamed(L, "ScriptPath"), at.Text(ThemeDir(kThemeKinds[2], i)))
      .Set(StrAt(L, 309), at.Text(TemplateDir(i)))
      .Fill(BytesAt(L, 390), rng)
      .Set(IntNamed(L, "TextColor"), 15)
      .Set(IntNamed(L, "FillColor"), 8)
      .Set(IntNamed(L, "FillChar"), 250)
      .Set(IntNamed(L, "PassChar"), '*')
      .Set(IntAt(L, 397), 77)  // dropped at 1.12 A19
      .Set(IntNamed(L, "FileTagChar"), '+')
      .Fill(BytesAt(L, 399), rng)
      .Set(IntNamed(L, "NewMsgChar"), '*')
      .Set(IntNamed(L, "NewVoteChar"), '!')
      .Fill(BytesAt(L, 455), rng)
      .Fill(BytesAt(L, 481), rng)
      .Set(IntAt(L, 569), 3)
      .Set(IntNamed(L, "Frame"), rng.Between(1, 8))
      .Set(IntNamed(L, "Attr1"), rng.Below(256))
      .Set(IntNamed(L, "Attr2"), rng.Below(256))
      .Set(IntNamed(L, "Attr3"), rng.Below(256))
      .Set(IntNamed(L, "Attr4"), rng.Below(256))
      .Set(IntNamed(L, "Shadow"), rng.Below(2))
      .Set(IntNamed(L, "ShadowAttr"), 8)
      .Set(IntNamed(L, "HeaderAttr"), rng.Below(256))
      .Set(IntNamed(L, "OKAttr"), rng.Below(256))
      .Set(IntNamed(L, "TextAttr"), 7)
      .Fill(BytesAt(L, 580), rng);
  // The element count comes from the layout, so the loop covers the whole array whatever length is
  // declared.
  const layout::Field colors = L["Colors"];
  for (std::uint32_t k = 0; k < colors.type.count; ++k) f.Set(IntNamed(L, "Colors"), rng.Below(256), k);
  // The bars share the theme's generator, so their order in this list decides which values each
  // one gets.
  for (const std::string_view bar : {"Bar_Voting", "Bar_File", "Bar_Msg", "Bar_Gallery", "Bar_Viewer"})
    BuildBar(rec.subspan(L[bar].offset, L[bar].size), rng);
}

// The files of one old theme directory: display files, menus or scripts.
constexpr std::string_view kTextStems[] = {"welcome", "goodbye", "newuser", "logon", "bulletin",
                                           "main",    "help",    "stats",   "sysop", "news"};
constexpr std::string_view kMenuStems[] = {"main", "message", "file", "door", "chat", "sysop", "vote", "user"};
constexpr std::string_view kScriptStems[] = {"newuser", "vote", "oneliner", "bbslist", "rumors", "lastcall"};

// Makes 4 to 40 lines in the form of the given kind; a kind that is neither the first nor the
// second entry of kThemeKinds is written as a script. Text and menu lines take one draw each and
// end in CR LF, while script lines take none and end in LF.
std::string ThemeFileContents(std::string_view kind, const std::string& theme, const std::string& name, Rng& rng) {
  std::string data;
  const std::uint32_t lines = rng.Between(4, 40);
  for (std::uint32_t n = 0; n < lines; ++n) {
    // The drawn digit completes an ANSI foreground colour, so 3 gives "1;33". In menus the hot
    // keys run from A to Z and start again, so command 26 has "A" like command 0.
    if (kind == kThemeKinds[0])
      data += "\x1b[1;3" + IntToStr(rng.Below(8)) + "m" + theme + " - " + name + " line " + IntToStr(n) + "\x1b[0m\r\n";
    else if (kind == kThemeKinds[1])
      data += "[Command" + IntToStr(n) + "]\r\nHotKey=" + std::string(1, static_cast<char>('A' + n % 26)) +
              "\r\nAction=" + IntToStr(rng.Below(90)) + "\r\n";
    else
      data += "print \"" + theme + " " + name + " step " + IntToStr(n) + "\"\n";
  }
  return data;
}

// Writes one of a theme's three directories. The results of the single calls are not checked: the
// writer remembers its first failure and refuses further work, so Ok at the end covers them all.
bool WriteThemeDir(const Installation& at, std::uint32_t theme, std::size_t kind, std::uint32_t files) {
  const std::string dir = ThemeDir(kThemeKinds[kind], theme);
  const std::string themeName = ThemeFileName(theme);
  // Gives each pair of theme and kind its own stream: the menus of theme 1 use index 4. This holds
  // only for kinds 0 to 2, as a kind 3 of theme 0 would share index 3 with the texts of theme 1.
  Rng rng(at.options.seed, "theme files", theme * 3 + kind);
  // File does not make directories, so this has to come before the loop. It also leaves the
  // directory in place when `files` is 0.
  at.tree.Dir(dir);
  for (std::uint32_t k = 0; k < files; ++k) {
    std::string name;
    if (kind == 0) name = Numbered(kTextStems, k) + (k % 2 == 0 ? ".ans" : ".asc");
    else if (kind == 1) name = Numbered(kMenuStems, k) + ".mnu";
    else name = Numbered(kScriptStems, k) + ".scr";
    at.tree.File(dir + name, ThemeFileContents(kThemeKinds[kind], themeName, name, rng), RandomFileTime(rng));
  }
  // The tools that go with the first theme's scripts, in the spellings
  // boards have them in, and a file that only begins like one.
  if (theme == 0 && kind == 2) {
    // These come on top of the number in `files`, so the first theme's script directory has them
    // even when that number is 0.
    for (const std::string_view tool : {"ZEDA", "qorl", "Zeda.ini", "ZEDA.DOC"})
      at.tree.File(dir + std::string(tool), "tool file " + std::string(tool) + "\n", RandomFileTime(rng));
  }
  return at.tree.Ok();
}

// Half of a theme's files are display files, a quarter menus, the rest
// scripts.
std::array<std::uint32_t, 3> ThemeFileSplit(std::uint32_t files) {
  // Text rounds up, menus round down and scripts take the remainder, so the three always add up:
  // 10 files split into 5, 2 and 3, and 3 files into 2, 0 and 1.
  const std::uint32_t text = (files + 1) / 2;
  const std::uint32_t menus = files / 4;
  return {text, menus, files - text - menus};
}

// ---- prompts ---------------------------------------------------------------------

constexpr std::string_view kPhrases[] = {"Press any key to continue",       "Enter your password: ",
                                         "Invalid password, try again",      "Goodbye and thanks for calling!",
                                         "Select a message base: ",          "Scanning for new messages...",
                                         "No new files since your last call", "Download this file? ",
                                         "Time left today: |TL minutes",     "Enter your handle: ",
                                         "Post a reply? ",                   "Read the next message? ",
                                         "Upload complete",                  "Transfer aborted",
                                         "The sysop is not available",       "Chat request sent",
                                         "Join which conference? ",          "Unknown command",
                                         "Saving your settings...",          "Welcome back, |UH!"};

// Pads to three digits, so 7 becomes "007". `n` must stay below 1000, or the unsigned padding
// length wraps. ThemePromptFile relies on the fixed width when it cuts the number off.
std::string PromptNumber(std::uint32_t n) {
  std::string s = IntToStr(n);
  return std::string(3 - s.size(), '0') + s;
}

// The default set: every prompt number, each line "NNN text".
std::vector<std::string> DefaultPrompts(std::uint64_t seed) {
  Rng rng(seed, "prompts");
  // The index of a line is its prompt number, which lets ThemePromptFile look up a default by
  // number.
  std::vector<std::string> lines(kPromptCount);
  for (std::uint32_t n = 0; n < kPromptCount; ++n) lines[n] = PromptNumber(n) + " " + std::string(rng.Pick(kPhrases));
  return lines;
}

// Puts two comment lines and an empty line before the prompts. Every line, the last included, ends
// in `eol`.
std::string PromptFile(std::string_view title, const std::vector<std::string>& lines, std::string_view eol) {
  const std::string end(eol);
  std::string data = "; " + std::string(title) + end;
  data += "; Each prompt: its number in three digits, then its text" + end + end;
  for (const std::string& line : lines) data += line + end;
  return data;
}

// A theme's complete prompt file: mostly the default lines, some in its own
// colours, a few left out, and one prompt given twice (the later counts).
std::string ThemePromptFile(std::uint64_t seed, std::uint32_t theme, const std::vector<std::string>& defaults) {
  Rng rng(seed, "theme prompts", theme);
  std::vector<std::string> lines;
  for (std::uint32_t n = 0; n < kPromptCount; ++n) {
    // A prompt left out takes one draw, a plain one two and a coloured one three, so a changed
    // percentage alters all later choices for the theme.
    if (rng.Percent(1)) continue;
    // Position 4 is just past the number and its space. The drawn digit gives codes |10 to |15, so
    // "007 Unknown command" may become "007 |12Unknown command".
    if (rng.Percent(15)) lines.push_back(PromptNumber(n) + " |1" + IntToStr(rng.Below(6)) + defaults[n].substr(4));
    else lines.push_back(defaults[n]);
  }
  // Prompt 1 is added at the very end, so it stands after its regular line if that one was not
  // left out.
  lines.push_back(PromptNumber(1) + " |15" + defaults[1].substr(4));
  return PromptFile("Prompts of the " + ThemeFileName(theme) + " theme", lines, "\r\n");
}

}  // namespace

// Writes each theme's directories and prompt file while collecting the theme records, then the
// shared files. Results on the way are ignored because, after a failure, the last File call
// returns false as well.
bool WriteThemes(const Installation& at) {
  const Options& o = at.options;
  const std::vector<std::string> defaults = DefaultPrompts(o.seed);
  const std::array<std::uint32_t, 3> split = ThemeFileSplit(o.themeFiles);
  std::vector<std::uint8_t> list;
  for (std::uint32_t i = 0; i < o.themes; ++i) {
    // BuildTheme finishes with the record before the next append can move the list.
    BuildTheme(AppendRecord(list, kRecThemeDataA3.size), at, i);
    // `split` has three entries in the order of kThemeKinds, so a further kind needs a further
    // share in ThemeFileSplit.
    for (std::size_t kind = 0; kind < kThemeKinds.size(); ++kind) WriteThemeDir(at, i, kind, split[kind]);
    at.tree.File(at.DataFile(ThemeFileName(i) + ".txt"), ThemePromptFile(o.seed, i, defaults), kInstallTime);
  }
  at.tree.File(at.DataFile("prompts.dat"), PromptFile("Tavrin BBS default prompts", defaults, "\n"), kInstallTime);
  // The backup differs from "prompts.dat" in its title, its CR LF line ends and the text of prompt
  // 0.
  std::vector<std::string> older = defaults;
  older[0] = PromptNumber(0) + " Press [Enter] to continue";
  at.tree.File(at.DataFile("default.bak"), PromptFile("Default prompts, saved by the installer", older, "\r\n"),
               kInstallTime);
  return at.tree.File(at.DataFile("theme.dat"), list, kInstallTime);
}

}  // namespace tav::sample
