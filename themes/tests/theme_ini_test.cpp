// Tests of the theme definition file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/tests/scratch.h"
#include "themes/tests/fixtures.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

using tav::test::ScratchDir;
using test::SplitLines;

// The name is appended straight to the test data prefix, so the prefix must end with its own
// separator. Binary mode keeps every byte as stored; a file that cannot be opened gives an empty
// string.
std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(TAVRIN_THEMES_TESTDATA) + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record "theme_full.ini" describes: every value distinct, and junk in
// every byte the file does not show.
ThemeRecordA19 FullRecord() {
  ThemeRecordA19 r{};
  // Must come before the other writes, which overwrite it. A field read from an offset not set
  // below shows up as 238 in the output.
  r.fill(0xEE);
  PutU32(r, 0, 0x10D);  // ASCII, LightBarYN, Default and a bit the file does not show
  r[4] = 4;  // a FileName and a path, which the file does not show either
  PutStr(r, 25, 40, "Blue Skies");
  PutStr(r, 66, 80, "/old/text/");
  r[393] = 31;   // TextColor
  r[394] = 23;   // FillColor
  r[395] = 176;  // FillChar
  r[396] = 42;   // PassChar
  r[402] = 251;  // FileTagChar
  r[405] = 43;   // NewMsgChar
  r[406] = 254;  // NewVoteChar
  const std::uint8_t colors[] = {0, 7, 15, 31, 64, 100, 127, 128, 200, 255};
  for (std::size_t i = 0; i < 10; ++i) r[472 + i] = colors[i];
  // Box values are ten times the box number plus the byte offset, so byte 3 of box 2 holds 23.
  // Byte 6, the Shadow flag, is 1 for boxes 1 and 3 only.
  for (int n = 1; n <= 4; ++n)
    for (std::uint32_t k = 0; k < 16; ++k) r[BoxOffset(n) + k] = static_cast<std::uint8_t>(k == 6 ? n % 2 : 10 * n + k);
  for (std::uint32_t j = 0; j < 5; ++j)
    for (std::uint32_t k = 0; k < 13; ++k) r[407 + 13 * j + k] = static_cast<std::uint8_t>(k == 7 ? j % 2 : 100 + 20 * j + k);
  return r;
}

// The text is read back before the scratch directory goes out of scope. EXPECT is used because the
// fatal ASSERT macros cannot stand in a function that returns a value.
std::string WriteIni(const ThemeRecordA19& r) {
  ScratchDir dir;
  EXPECT_EQ(WriteThemeIni(dir.Path("theme.ini"), r), 0);
  return dir.Read("theme.ini");
}

TEST(WriteThemeIni, WritesTheFixedLinesWithTheRecordsValues) {
  const std::vector<std::string> expected = SplitLines(ReadTestData("theme_full.ini"));
  ASSERT_EQ(expected.size(), 238u);
  const std::string written = WriteIni(FullRecord());
  const std::vector<std::string> lines = SplitLines(written);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(written, ReadTestData("theme_full.ini"));  // every line, the last too, ends with a line feed
}

TEST(WriteThemeIni, ReplacesAnExistingFileAndRepeatsItselfExactly) {
  ScratchDir dir;
  // Longer than the file written over it, so a tail left by a write that does not truncate would
  // break the comparison.
  dir.Write("theme.ini", std::string(10000, 'x'));
  ASSERT_EQ(WriteThemeIni(dir.Path("theme.ini"), FullRecord()), 0);
  EXPECT_EQ(dir.Read("theme.ini"), ReadTestData("theme_full.ini"));
}

TEST(WriteThemeIni, ValuesAreNeitherPaddedNorQuoted) {
  ThemeRecordA19 r = FullRecord();
  PutStr(r, 25, 40, "");
  PutU32(r, 0, 0xFFFFFFF0);  // only bits the file does not show
  const std::vector<std::string> lines = SplitLines(WriteIni(r));
  ASSERT_EQ(lines.size(), 238u);
  const struct {
    std::size_t line;
    std::string text;
  } cases[] = {
      {10, "\tName\t= "},        {20, "\tASCII\t\t= false"}, {21, "\tANSI\t\t= false"},
      {22, "\tLightBarYN\t= false"}, {59, "\tDefault = false"}, {82, "\t0 = 0"},
      {91, "\t9 = 255"},
  };
  for (const auto& c : cases) EXPECT_EQ(lines[c.line - 1], c.text) << "line " << c.line;
}

TEST(WriteThemeIni, ConvertedRecordShowsBoxStyleOneThreeTimesAndStyleTwoFixed) {
  ThemeRecordA3 old{};
  // Each byte holds the low eight bits of its offset, which makes a copied value traceable: OKAttr
  // comes from offset 578 and shows as 66.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i);
  old[4] = 4;
  old[575] = 1;  // Shadow
  ThemeRecordA19 r{};
  ConvertThemeRecord(old, r);
  const std::vector<std::string> lines = SplitLines(WriteIni(r));
  ASSERT_EQ(lines.size(), 238u);
  // Box sections: 18 lines each from line 94; header line 2.
  const auto section = [&](int n) {
    const auto first = lines.begin() + 93 + 18 * (n - 1);
    return std::vector<std::string>(first, first + 18);
  };
  auto box1 = section(1);
  EXPECT_EQ(box1[1], "[Box1]");
  for (int n : {3, 4}) {
    auto other = section(n);
    EXPECT_EQ(other[1], "[Box" + std::to_string(n) + "]");
    // The header is the one line allowed to differ; with it levelled, the other 17 must match box
    // 1.
    other[1] = box1[1];
    EXPECT_EQ(other, box1) << n;
  }
  // Shadow, ShadowAttr 64 and OKAttr 66 are carried over from style 1; the other values are the
  // fixed ones of style 2.
  const std::vector<std::string> box2 = {
      "", "[Box2]", "", "\tFrame\t\t= 1", "\tAttr1\t\t= 9", "\tAttr2\t\t= 1", "\tAttr3\t\t= 9", "\tAttr4\t\t= 9",
      "\tShadow\t\t= true", "\tShadowAttr\t= 64", "\tHeaderType\t= 0", "\tHeaderAttr\t= 11", "\tOKAttr\t\t= 66",
      "\tTextAttr\t= 7", "\tBarLow\t\t= 7", "\tBarLowKey\t= 15", "\tBarHigh\t\t= 31", "\tBarHighKey\t= 27"};
  EXPECT_EQ(section(2), box2);
}

TEST(WriteThemeIni, UncreatableFileReportsItsCodeAndWritesNothing) {
  ScratchDir dir;
  EXPECT_NE(WriteThemeIni(dir.Path("missing/theme.ini"), FullRecord()), 0);
  // An empty listing also proves that the missing parent directory was not created.
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tav::themes
