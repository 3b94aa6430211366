// "theme.ini": the theme definition file in each theme directory.
//
// The file has the same 238 lines in the same order for every theme; only
// the values after the "=" signs change. The theme editor of the
// configuration program reads it back, so the tabs and blanks are part of
// the format.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/bytes.h"
#include "lib/fileops.h"
#include "lib/strings.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

// The lines of the file, each ended by a line feed.
class IniText {
 public:
  // Called without an argument it adds a blank line. All output passes through here, which is why
  // the last line of the file ends with a line feed too.
  void Line(std::string_view text = {}) {
    text_ += text;
    text_ += '\n';
  }
  // The views are copied into the text during the call, so callers may pass temporaries, as
  // WriteBox does with its header.
  void Lines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) Line(line);
  }
  // Nothing is put between key and value: the key brings its own tabs, "=" and blank.
  // "\tFrame\t\t= " and "1" become one line, and an empty value leaves the blank after "=" in
  // place.
  void Text(std::string_view key, std::string_view value) { Line(std::string(key) + std::string(value)); }
  // Character fields go through here as well, so a FileTagChar byte of 251 is written as the
  // digits 251 and not as the character itself.
  void Decimal(std::string_view key, std::uint8_t value) { Text(key, IntToStr(value)); }
  // A bool8 byte is expected to hold 0 or 1; any other value reads as set.
  void Boolean(std::string_view key, bool value) { Text(key, value ? "true" : "false"); }
  // The reference points into this object and must not outlive it.
  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

// Reads a single byte at the field's offset, so it suits one-byte fields only; Flags and Name have
// their own readers.
std::uint8_t Byte(const ThemeRecordA19& r, std::string_view field) { return GetU8(r, kRecThemeDataA19[field].offset); }

void WriteInfoAndFlags(IniText& ini, const ThemeRecordA19& r) {
  const std::uint32_t flags = GetU32(r, kRecThemeDataA19["Flags"].offset);
  ini.Lines({"; Tavrin BBS Theme Definition", "",
             "; These files do not have to be edited with a text editor, they can be edited",
             "; using the Configuration's Theme Editor", "", "[Info]", "", "\t; Theme author details", ""});
  ini.Text("\tName\t= ", GetStr(r, kRecThemeDataA19["Name"].offset, kRecThemeDataA19["Name"].type.capacity));
  // These entries are fixed text because no record value feeds them: the three author details stay
  // empty, without a blank after "=", and Order is 1 for every theme.
  ini.Lines({"\tAuthor\t=", "\tGroup\t=", "\tContact\t=", "\tOrder\t= 1", "", "[Flags]", "",
             "\t; Miscellaneous settings and flags", ""});
  // Each flag is masked out of the 32-bit word on its own, so bits without a line here have no
  // effect on the file. With 0xFFFFFFF0 all three lines read false.
  ini.Boolean("\tASCII\t\t= ", (flags & kFlagAscii) != 0);
  ini.Boolean("\tANSI\t\t= ", (flags & kFlagAnsi) != 0);
  ini.Boolean("\tLightBarYN\t= ", (flags & kFlagLightBar) != 0);
  ini.Line();
  ini.Decimal("\tFileTagChar\t= ", Byte(r, "FileTagChar"));
  ini.Decimal("\tNewMsgChar\t= ", Byte(r, "NewMsgChar"));
  ini.Decimal("\tNewVoteChar\t= ", Byte(r, "NewVoteChar"));
  ini.Line();
}

void WriteFallback(IniText& ini, const ThemeRecordA19& r) {
  const std::uint32_t flags = GetU32(r, kRecThemeDataA19["Flags"].offset);
  ini.Lines({"[Fallback]", "",
             "\t; Theme fallback associations: Specify theme directory as its named in root",
             "\t; theme directory. Example: To fallback to theme in /tavrin/themes/mytheme",
             "\t; specify \"mytheme\" (without quotes) as the fallback.", "",
             "\t; If set to a theme directory name, Tavrin will attempt to load any prompts",
             "\t; that are not defined in this theme from another theme, before ultimately",
             "\t; loading the default prompt if no other is found.", "", "\tPrompt = ", "",
             "\t; If set to a theme directory, Tavrin will attempt to look at the theme for",
             "\t; display files and template configurations, if they are not found as part",
             "\t; of this theme.", "", "\tText = ", "",
             "\t; If set to a theme directory, Tavrin will attempt to look at the theme for",
             "\t; menu files if the menu file is not found as part of this theme.", "", "\tMenu = ", "",
             "\t; If set to a theme directory, Tavrin will attempt to look at the theme for",
             "\t; script files if the script file is not found as part of this theme.", "", "\tScript = ", "",
             "\t; If set to true Tavrin will fallback to the configured default theme if it",
             "\t; can't find a file in this theme or the configured fallback theme(s) above", ""});
  ini.Boolean("\tDefault = ", (flags & kFlagDefault) != 0);
  ini.Line();
}

void WriteInputAndColors(IniText& ini, const ThemeRecordA19& r) {
  ini.Lines({"[Input]", "",
             "\t; User input settings. Characters are specified by their ASCII number and",
             "\t; attributes are specified by DOS attribute number ( (fore + back) * 16 )", ""});
  // FillColor is written before TextColor although it follows it in the record (offsets 394 and
  // 393), so this order must not be tidied to match the layout.
  ini.Decimal("\tFillColor\t= ", Byte(r, "FillColor"));
  ini.Decimal("\tTextColor\t= ", Byte(r, "TextColor"));
  ini.Decimal("\tFillChar\t= ", Byte(r, "FillChar"));
  ini.Decimal("\tPassChar\t= ", Byte(r, "PassChar"));
  // The barrier characters and their attributes are constants here; the record is not consulted
  // for them.
  ini.Lines({"", "\t; Characters used to barrier input field (Set to 0 to disable one or both)", "",
             "\tLeftChar\t= 0", "\tLeftAttr\t= 14", "\tRightChar\t= 0", "\tRightAttr\t= 14", "", "[Colors]", "",
             "\t; Custom theme colors T# MCI code where # is 0-9 as defined below", ""});
  const std::uint32_t colors = kRecThemeDataA19["Colors"].offset;
  for (std::uint32_t i = 0; i < kRecThemeDataA19["Colors"].type.count; ++i) {
    std::string key = "\t";  // built in steps: GCC 12 misreads "\t" + text at -O3 (-Wrestrict)
    key += IntToStr(i);
    key += " = ";
    ini.Decimal(key, GetU8(r, colors + i));
  }
  // Heading shared by all four boxes, hence written once here and not in WriteBox.
  ini.Lines({"", "; Theme box style attributes"});
}

// Writes the 18 lines of one box; n counts from 1, as in the section name.
void WriteBox(IniText& ini, const ThemeRecordA19& r, int n) {
  const std::uint32_t box = BoxOffset(n);
  // Field offsets in kRecBoxData are relative to the box, so the start of box n is added. For box
  // 2, which starts at 499, ShadowAttr at 7 is read from byte 506.
  const auto at = [&](std::string_view field) { return GetU8(r, box + kRecBoxData[field].offset); };
  ini.Lines({"", "[Box" + IntToStr(n) + "]", ""});
  ini.Decimal("\tFrame\t\t= ", at("Frame"));
  ini.Decimal("\tAttr1\t\t= ", at("Attr1"));
  ini.Decimal("\tAttr2\t\t= ", at("Attr2"));
  ini.Decimal("\tAttr3\t\t= ", at("Attr3"));
  ini.Decimal("\tAttr4\t\t= ", at("Attr4"));
  ini.Boolean("\tShadow\t\t= ", at("Shadow") != 0);
  ini.Decimal("\tShadowAttr\t= ", at("ShadowAttr"));
  ini.Decimal("\tHeaderType\t= ", at("HeaderType"));  // written before HeaderAttr, which precedes it in the record
  ini.Decimal("\tHeaderAttr\t= ", at("HeaderAttr"));
  ini.Decimal("\tOKAttr\t\t= ", at("OKAttr"));
  ini.Decimal("\tTextAttr\t= ", at("TextAttr"));
  ini.Decimal("\tBarLow\t\t= ", at("BarLow"));
  ini.Decimal("\tBarLowKey\t= ", at("BarLowKey"));
  ini.Decimal("\tBarHigh\t\t= ", at("BarHigh"));
  ini.Decimal("\tBarHighKey\t= ", at("BarHighKey"));
}

struct BarSection {
  std::string_view field;  // the bar's field in the record, also the section name
  std::string_view description;
};

constexpr std::array<BarSection, 5> kBarSections = {{
    {"Bar_Voting", "Bar used in voting booth results"},
    {"Bar_File", "Bar used in file listings"},
    {"Bar_Msg", "Bar used when reading a message"},
    {"Bar_Gallery", "Bar used in ANSI gallery"},
    {"Bar_Viewer", "Bar used in ANSI file viewer"},
}};

// Unlike the boxes, each bar carries its own comment line above the section header. The field name
// both finds the bar in the record and forms the header, so it must match the layout.
void WriteBar(IniText& ini, const ThemeRecordA19& r, const BarSection& section) {
  const std::uint32_t bar = kRecThemeDataA19[section.field].offset;
  const auto at = [&](std::string_view field) { return GetU8(r, bar + kRecBarData[field].offset); };
  std::string comment = "; ";  // built in steps, as the colour keys are
  comment += section.description;
  std::string header = "[";
  header += section.field;
  header += "]";
  ini.Lines({"", comment, "", header, ""});
  ini.Boolean("\tActive\t\t= ", at("Active") != 0);
  ini.Decimal("\tFormat\t\t= ", at("Format"));
  ini.Decimal("\tSize\t\t= ", at("Size"));
  ini.Decimal("\tX\t\t= ", at("X"));
  ini.Decimal("\tY\t\t= ", at("Y"));
  ini.Decimal("\tLowAttr\t\t= ", at("LowAttr"));
  ini.Decimal("\tLowChar\t\t= ", at("LowChar"));
  ini.Decimal("\tHighAttr\t= ", at("HighAttr"));
  ini.Decimal("\tHighChar\t= ", at("HighChar"));
}

}  // namespace

// Builds the whole text in memory and only then touches the disk. Returns 0 on success; the
// directory must already exist, since a missing one gives a non-zero code.
IoCode WriteThemeIni(const std::string& path, const ThemeRecordA19& record) {
  IniText ini;
  WriteInfoAndFlags(ini, record);
  WriteFallback(ini, record);
  WriteInputAndColors(ini, record);
  for (int n = 1; n <= kBoxCount; ++n) WriteBox(ini, record, n);
  ini.Lines({"", "; Percentage bar definitions: These are being depreciated and will",
             "; eventually be moved into templates for each specific function"});
  for (const BarSection& section : kBarSections) WriteBar(ini, record, section);
  return WriteWholeFile(path, ini.Str());
}

}  // namespace tav::themes
