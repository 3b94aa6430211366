// Tests of prompt file loading and the reduction of a theme's prompt file.
#include <gtest/gtest.h>

#include <string>

#include "lib/tests/scratch.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

using tav::test::ScratchDir;

TEST(LoadPromptFile, TakesTheNumberFromTheFirstThreeCharacters) {
  ScratchDir dir;
  // The text mixes LF, CR and CR LF line ends and closes without one, so "020 second" must still
  // be taken as a line. "00 " reads as 0 but is not "000"; "-5 " falls below 1 and "555" above the
  // last prompt, 554.
  dir.Write("p.txt",
            "000 zero\n"
            "00 not zero\n"
            "0 not zero either\n"
            "7\n"
            " 12 blank first\n"
            "554 last\n"
            "555 one too many\n"
            "abc comment\n"
            "-5 negative\n"
            "; 003 comment\n"
            "\n"
            "020 first\r"
            "021 cr lf\r\n"
            "020 second");
  RecPromptData p;
  // No line of the file has number 300, so just the clearing at the start of LoadPromptFile can
  // empty this slot.
  p[300] = "stale";

  ASSERT_TRUE(LoadPromptFile(dir.Path("p.txt"), p));

  RecPromptData expected;
  expected[0] = "000 zero";
  expected[7] = "7";
  expected[12] = " 12 blank first";
  expected[554] = "554 last";
  expected[20] = "020 second";  // the last of two equal numbers
  expected[21] = "021 cr lf";
  for (std::size_t n = 0; n < kPromptCount; ++n) EXPECT_EQ(p[n], expected[n]) << n;
}

TEST(LoadPromptFile, MissingFileLeavesEverySlotEmpty) {
  ScratchDir dir;
  RecPromptData p;
  p[5] = "005 stale";
  // The slots are cleared before the file is read, so a failed load leaves no earlier prompts
  // behind.
  EXPECT_FALSE(LoadPromptFile(dir.Path("missing.txt"), p));
  EXPECT_EQ(p[5], "");
}

TEST(ConvertPrompts, KeepsOnlyWhatDiffersFromTheDefaultSet) {
  // In the default-only case slot 2 is empty in the theme but "002 b" in the defaults: the two
  // differ, so a bare line feed is written. With equal numbers, the later "004 d" wins, matches
  // the default and drops out.
  const struct {
    const char* what;
    std::string defaults, theme, reduced;
  } cases[] = {
      {"all equal", "001 a\n002 b\n", "001 a\r\n002 b\r\n", ""},
      {"changed and theme-only prompts", "001 a\n002 b\n", "002 B\n003 c\n001 a\n", "002 B\n003 c\n"},
      {"default-only prompt leaves an empty line", "001 a\n002 b\n003 c\n", "001 a\n003 c\n", "\n"},
      {"not prompt lines are dropped", "001 a\n", "; theme\n\n001 a\n555 x\nabc\n", ""},
      {"prompt 0 and a lone digit", "000 z\n", "000 Z\n7\n", "000 Z\n7\n"},
      {"later of equal numbers", "004 d\n", "004 x\n004 d\n010 y\n010 k\n", "010 k\n"},
      {"in number order", "", "300 c\r200 b\r100 a", "100 a\n200 b\n300 c\n"},
      {"comparison is exact", "005 Text\n", "005 text\n006 e \n", "005 text\n006 e \n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("prompts.dat", c.defaults);
    dir.Write("prompts.txt", c.theme);
    ConvertPrompts(dir.Path("prompts.dat"), dir.Path("prompts.txt"));
    EXPECT_EQ(dir.Read("prompts.txt"), c.reduced) << c.what;
    // The backup is the renamed theme file, so comments, CR LF ends and repeated numbers survive
    // in it byte for byte.
    EXPECT_EQ(dir.Read("prompts.bak"), c.theme) << c.what;
    EXPECT_EQ(dir.Read("prompts.dat"), c.defaults) << c.what;
  }
}

TEST(ConvertPrompts, ReplacesAnEarlierBackup) {
  ScratchDir dir;
  dir.Write("prompts.dat", "001 a\n");
  dir.Write("prompts.txt", "001 b\n");
  dir.Write("prompts.bak", "old backup");
  ConvertPrompts(dir.Path("prompts.dat"), dir.Path("prompts.txt"));
  EXPECT_EQ(dir.Read("prompts.bak"), "001 b\n");
  EXPECT_EQ(dir.Read("prompts.txt"), "001 b\n");
}

TEST(ConvertPrompts, MissingFileChangesNothing) {
  // Both files are loaded before the rename, so with either one missing no backup appears and the
  // other keeps its text.
  for (const char* present : {"prompts.dat", "prompts.txt"}) {
    ScratchDir dir;
    dir.Write(present, "001 a\n");
    ConvertPrompts(dir.Path("prompts.dat"), dir.Path("prompts.txt"));
    EXPECT_EQ(dir.List(), std::vector<std::string>{present});
    EXPECT_EQ(dir.Read(present), "001 a\n");
  }
}

}  // namespace
}  // namespace tav::themes
