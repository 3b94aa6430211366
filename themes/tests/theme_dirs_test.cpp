// Tests of the theme directory conversion, run in a small installation:
// <scratch>/bbs is the BBS root and working directory, with the system
// directory bbs/sys/ and the data directory bbs/data/; old theme
// directories live under <scratch>/old/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lib/console.h"
#include "lib/prefix.h"
#include "lib/tests/scratch.h"
#include "themes/steps.h"
#include "themes/tests/fixtures.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

using tav::test::InDir;
using tav::test::ScratchDir;
using test::Concat;
using test::MakeTheme;

// ConvertPrompts drops a theme's prompt that equals its line here; a number the theme lacks costs
// an empty line in the reduced file.
constexpr const char* kDefaults = "001 default one\n002 default two\n003 default three\n";
constexpr const char* kUpdating = "       - Updating theme prompts\n";
constexpr const char* kRemoving = "   - Updating/removing old theme data\n";
constexpr const char* kCopyError = "Error copying files. You may need to restore backup\n";
// Comes last in a completed step. Where the expected output lacks it, the step broke off before
// the configuration update.
constexpr const char* kConfigLine = "\nUpdating Base configuration to 1.12 : Success\n";
constexpr std::int64_t kTime = 1300000000;

// The name is shown as the record spells it, although the directory is made in lower case: "Blue"
// is printed for themes/blue/.
std::string Converting(const std::string& fileName) {
  return "    - Converting: " + fileName + "\n       - Copy theme files (may take a few minutes)\n";
}

std::string CannotRemove(const std::string& path) {
  return "Unable to remove: " + path + "\nYou may have subdirectories that need to be manually moved\n";
}

class ConvertThemesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.MakeDir("bbs/sys");
    dir.MakeDir("bbs/data");
    sys = dir.Path("bbs/sys/");
    data = dir.Path("bbs/data/");
    root = sys + "themes";
    Prefix().SetSystemPath(sys);
    Prefix().SetDataPath(data);
    // All zero but for the system path, a string with its length byte at offset 17. The step adds
    // the themes path at offset 341, which the first test reads back.
    std::vector<std::uint8_t> config(5282, 0);
    PutStr(config, 17, 80, sys);
    dir.Write("bbs/tavrin.dat", config);
    dir.Write("bbs/data/prompts.dat", kDefaults);
    // The step is given the system and data paths but not the BBS root, where tavrin.dat lies; the
    // root is the working directory. The path "./" in a later test depends on this too.
    cwd.emplace(dir.Path("bbs"));
  }
  // Destroys the InDir while the scratch directory it refers to still exists.
  void TearDown() override { cwd.reset(); }

  // An old theme directory holding `files`; its path with the separator.
  std::string OldDir(const std::string& relative, const std::vector<std::string>& files = {}) {
    dir.MakeDir(relative);
    for (const std::string& f : files) {
      // A name such as "sub/x.mps" needs its directory first; the part before the last slash gives
      // old/blue/scripts/sub.
      if (const std::size_t slash = f.rfind('/'); slash != std::string::npos) dir.MakeDir(relative + "/" + f.substr(0, slash));
      dir.Write(relative + "/" + f, "content of " + relative + "/" + f);
    }
    return dir.Path(relative + "/");
  }
  // A theme with its own old directories and prompt file, none holding files.
  ThemeRecordA19 PlainTheme(const std::string& fileName, const std::string& text) {
    // A theme without a prompt file counts as a failed copy and keeps its old data, so tests of
    // the removal need this file. Its one line equals the default.
    dir.Write("bbs/data/" + fileName + ".txt", "001 default one\n");
    return MakeTheme(fileName, "", text, OldDir("old/" + fileName + "m"), OldDir("old/" + fileName + "s"));
  }
  void WriteThemes(const std::vector<ThemeRecordA19>& records, const std::string& tail = "") {
    dir.Write("bbs/data/theme.dat", Concat(records, tail));
  }
  ProgramEnd Run() {
    console::Capture cap;
    const ProgramEnd end = ConvertThemes();
    output = cap.Text();
    return end;
  }
  std::string Header() const { return "- Converting theme data (" + sys + ":" + data + ")\n\n"; }
  std::string ThemeDir(const std::string& name) const { return root + "/" + name + "/"; }
  // Every path below `relative`, relative to the scratch root.
  std::vector<std::string> ListUnder(const std::string& relative) const {
    // A plain text prefix, not a directory: "old/b" finds old/bm/ and old/bt/ as well.
    std::vector<std::string> out;
    for (const std::string& p : dir.List())
      if (p.rfind(relative, 0) == 0) out.push_back(p);
    return out;
  }
  std::string IniFor(const ThemeRecordA19& r) {
    // The expected text comes from WriteThemeIni itself, in a scratch directory of its own. Tests
    // using it prove which record was written, not how the file is laid out.
    ScratchDir other;
    WriteThemeIni(other.Path("theme.ini"), r);
    return other.Read("theme.ini");
  }

  ScratchDir dir;
  std::optional<InDir> cwd;
  std::string sys, data, root, output;
};

TEST_F(ConvertThemesTest, MovesAWholeThemeIntoItsDirectory) {
  // ZEDA is a tool file: it goes to the system directory, not to the theme's text/.
  const std::string text = OldDir("old/blue/text", {"logon.ans", "ZEDA"});
  const std::string menus = OldDir("old/blue/menus", {"main.mnu"});
  // sub/ is not copied, so the old scripts directory loses s.mps but cannot be removed; the step
  // reports this and carries on.
  const std::string scripts = OldDir("old/blue/scripts", {"s.mps", "sub/x.mps"});
  test::SetMtime(text + "logon.ans", kTime);
  const std::string prompts = "001 default one\n002 blue two\n; comment\n";
  dir.Write("bbs/data/Blue.txt", prompts);
  const ThemeRecordA19 blue = MakeTheme("Blue", "Blue Skies", text, menus, scripts);
  WriteThemes({blue}, std::string(100, 'x'));  // a trailing partial record is ignored

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, Header() + Converting("Blue") + kUpdating + kRemoving + CannotRemove(scripts) + kConfigLine);
  const std::string t = "bbs/sys/themes/blue/";
  EXPECT_EQ(ListUnder("bbs/sys/"),
            (std::vector<std::string>{"bbs/sys/", "bbs/sys/ZEDA", "bbs/sys/themes/", t, t + "menus/",
                                      t + "menus/main.mnu", t + "prompts.bak", t + "prompts.txt", t + "scripts/",
                                      t + "scripts/s.mps", t + "text/", t + "text/logon.ans", t + "theme.ini"}));
  EXPECT_EQ(dir.Read(t + "text/logon.ans"), "content of old/blue/text/logon.ans");
  EXPECT_EQ(test::Mtime(dir.Path(t + "text/logon.ans")), kTime);
  EXPECT_EQ(dir.Read(t + "prompts.bak"), prompts);
  // Prompt 1 equals the default and drops out, prompt 2 differs, and the empty line stands for
  // prompt 3, which the theme lacks.
  EXPECT_EQ(dir.Read(t + "prompts.txt"), "002 blue two\n\n");
  EXPECT_EQ(dir.Read(t + "theme.ini"), IniFor(blue));
  // Old data: only the sub-directory that was not copied is left.
  EXPECT_EQ(ListUnder("old/"), (std::vector<std::string>{"old/", "old/blue/", "old/blue/scripts/",
                                                        "old/blue/scripts/sub/", "old/blue/scripts/sub/x.mps"}));
  EXPECT_EQ(ListUnder("bbs/data/"), (std::vector<std::string>{"bbs/data/", "bbs/data/prompts.dat"}));
  EXPECT_EQ(GetStr(dir.ReadBytes("bbs/tavrin.dat"), 341, 80), sys + "themes/");
}

TEST_F(ConvertThemesTest, NoThemesStillErasesThemeDatAndUpdatesTheConfiguration) {
  WriteThemes({});
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, Header() + kRemoving + kConfigLine);
  EXPECT_FALSE(dir.Exists("bbs/data/theme.dat"));
  EXPECT_EQ(ListUnder("bbs/sys/"), (std::vector<std::string>{"bbs/sys/", "bbs/sys/themes/"}));
}

TEST_F(ConvertThemesTest, EmptyFileNameTouchesNothing) {
  // The record carries valid old paths, so its empty FileName alone must keep both the copying and
  // the removal away from them.
  WriteThemes({MakeTheme("", "Nameless", OldDir("old/t", {"a.ans"}), OldDir("old/m", {"b.mnu"}), OldDir("old/s"))});
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, Header() + kRemoving + kConfigLine);
  EXPECT_EQ(ListUnder("bbs/sys/"), (std::vector<std::string>{"bbs/sys/", "bbs/sys/themes/"}));
  EXPECT_EQ(ListUnder("old/"), (std::vector<std::string>{"old/", "old/m/", "old/m/b.mnu", "old/s/", "old/t/",
                                                        "old/t/a.ans"}));
}

TEST_F(ConvertThemesTest, FileNamesDifferingInCaseShareOneDirectory) {
  // Both names become blue/ in lower case, and the records are handled in file order, so where
  // both themes have a file the later one wins.
  const ThemeRecordA19 first =
      MakeTheme("Blue", "First", OldDir("old/a", {"logon.ans"}), OldDir("old/am"), OldDir("old/as"));
  const std::string b = OldDir("old/b");
  dir.Write("old/b/logon.ans", "the second theme's logon");
  const ThemeRecordA19 second = MakeTheme("BLUE", "Second", b, OldDir("old/bm"), OldDir("old/bs"));
  dir.Write("bbs/data/Blue.txt", "002 first\n");
  dir.Write("bbs/data/BLUE.txt", "002 second\n");
  WriteThemes({first, second});

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, Header() + Converting("Blue") + kUpdating + Converting("BLUE") + kUpdating + kRemoving + kConfigLine);
  EXPECT_EQ(ListUnder("bbs/sys/themes/"), (std::vector<std::string>{"bbs/sys/themes/", "bbs/sys/themes/blue/",
                                                                     "bbs/sys/themes/blue/menus/",
                                                                     "bbs/sys/themes/blue/prompts.bak",
                                                                     "bbs/sys/themes/blue/prompts.txt",
                                                                     "bbs/sys/themes/blue/scripts/",
                                                                     "bbs/sys/themes/blue/text/",
                                                                     "bbs/sys/themes/blue/text/logon.ans",
                                                                     "bbs/sys/themes/blue/theme.ini"}));
  EXPECT_EQ(dir.Read("bbs/sys/themes/blue/text/logon.ans"), "the second theme's logon");
  EXPECT_EQ(dir.Read("bbs/sys/themes/blue/theme.ini"), IniFor(second));
  EXPECT_EQ(dir.Read("bbs/sys/themes/blue/prompts.bak"), "002 second\n");
  EXPECT_EQ(ListUnder("old/"), std::vector<std::string>{"old/"});
  EXPECT_EQ(ListUnder("bbs/data/"), (std::vector<std::string>{"bbs/data/", "bbs/data/prompts.dat"}));
}

TEST_F(ConvertThemesTest, MissingTextPathLeavesTheOldDataInPlace) {
  // This directory is not created and is the one cause of failure; the menus, scripts and prompt
  // file of the theme are all present.
  const std::string text = dir.Path("old/missing/");
  const ThemeRecordA19 blue =
      MakeTheme("Blue", "Blue", text, OldDir("old/m", {"main.mnu"}), OldDir("old/s", {"s.mps"}));
  dir.Write("bbs/data/Blue.txt", "002 blue\n");
  WriteThemes({blue});

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, Header() + Converting("Blue") + "Directory does not exist: " + text + " > " + ThemeDir("blue") +
                        "text/\n" + kCopyError + kUpdating + kRemoving + kConfigLine);
  const std::string t = "bbs/sys/themes/blue/";
  EXPECT_EQ(ListUnder(t), (std::vector<std::string>{t, t + "menus/", t + "scripts/", t + "text/", t + "theme.ini"}));
  // One failed part keeps all the old directories and the prompt file, as they are still the sole
  // copy of what was not carried over.
  EXPECT_EQ(ListUnder("old/"), (std::vector<std::string>{"old/", "old/m/", "old/m/main.mnu", "old/s/", "old/s/s.mps"}));
  EXPECT_EQ(dir.Read("bbs/data/Blue.txt"), "002 blue\n");
}

TEST_F(ConvertThemesTest, MissingPromptFileIsACopyFailureWithoutItsOwnLine) {
  // No Blue.txt is written. The three directories copy well, yet the absent prompt file alone
  // makes the whole theme count as failed: a.ans reaches its new place and is also kept in the old
  // one.
  WriteThemes({MakeTheme("Blue", "", OldDir("old/t", {"a.ans"}), OldDir("old/m"), OldDir("old/s"))});
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, Header() + Converting("Blue") + kCopyError + kUpdating + kRemoving + kConfigLine);
  EXPECT_EQ(dir.Read("bbs/sys/themes/blue/text/a.ans"), "content of old/t/a.ans");
  EXPECT_EQ(ListUnder("old/"), (std::vector<std::string>{"old/", "old/m/", "old/s/", "old/t/", "old/t/a.ans"}));
}

TEST_F(ConvertThemesTest, SharedOldDirectoryGoesToBothAndIsRemovedOnce) {
  const std::string shared = OldDir("old/shared", {"common.ans"});
  WriteThemes({PlainTheme("a", shared), PlainTheme("b", shared)});

  EXPECT_EQ(Run(), std::nullopt);

  // The removal for "a" takes the directory away; when "b" comes to it, it is gone, hence the one
  // line that it cannot be removed.
  EXPECT_EQ(output, Header() + Converting("a") + kUpdating + Converting("b") + kUpdating + kRemoving +
                        CannotRemove(shared) + kConfigLine);
  EXPECT_EQ(dir.Read("bbs/sys/themes/a/text/common.ans"), "content of old/shared/common.ans");
  // Works because the copying of all themes ends before the first removal; removing after each
  // theme would leave nothing for "b".
  EXPECT_EQ(dir.Read("bbs/sys/themes/b/text/common.ans"), "content of old/shared/common.ans");
  EXPECT_EQ(ListUnder("old/"), std::vector<std::string>{"old/"});
}

// An old directory that is, or holds, a directory of the installation is
// never emptied, however it is spelled.
TEST_F(ConvertThemesTest, NeverEmptiesTheInstallationsOwnDirectories) {
  dir.Write("bbs/sys/marker.dat", "system file");
  dir.Write("top.dat", "beside the installation");
  dir.MakeDir("bbs/sys/themes");
  dir.Write("bbs/sys/themes/keep.txt", "in the themes root");
  // The link's target is relative to the directory holding the link, the scratch root, and not to
  // the working directory bbs/.
  ASSERT_EQ(::symlink("bbs/data", dir.Path("data-link").c_str()), 0);
  // Some entries spell a protected directory in another way, so comparing path texts would not be
  // enough; others hold protected directories further down.
  const std::string protectedPaths[] = {
      sys,                                 // the system directory
      data,                                // the data directory
      root,                                // the themes root, without separator
      dir.Path("bbs/"),                    // the BBS root
      "./",                                // the BBS root, relative to the working directory
      dir.Root(),                          // a directory holding all of them
      dir.Path("bbs/sys/../data/"),        // the data directory, spelled another way
      dir.Path("data-link/"),              // a symbolic link to the data directory
  };
  for (const std::string& path : protectedPaths) {
    // Written anew in each round, because the round before has erased theme.dat and old/bluem/.
    WriteThemes({PlainTheme("blue", path)});
    const std::string before = dir.Read("bbs/data/prompts.dat");

    EXPECT_EQ(Run(), std::nullopt);

    // The theme is converted in full; a protected directory is merely not emptied, and gets the
    // same lines as one that could not be removed.
    EXPECT_EQ(output, Header() + Converting("blue") + kUpdating + kRemoving + CannotRemove(path) + kConfigLine)
        << path;
    EXPECT_EQ(dir.Read("bbs/sys/marker.dat"), "system file") << path;
    EXPECT_EQ(dir.Read("bbs/sys/themes/keep.txt"), "in the themes root") << path;
    EXPECT_EQ(dir.Read("bbs/data/prompts.dat"), before) << path;
    EXPECT_TRUE(dir.Exists("bbs/tavrin.dat")) << path;
    EXPECT_TRUE(dir.Exists("top.dat")) << path;
    EXPECT_FALSE(dir.Exists("old/bluem")) << path;  // the theme's other old directories did go
  }
}

// Nor does it empty a theme directory this run has filled.
TEST_F(ConvertThemesTest, NeverEmptiesANewThemeDirectory) {
  const ThemeRecordA19 a = PlainTheme("a", OldDir("old/at", {"logon.ans"}));
  // "b" names the new text/ of "a" as its old text directory, and "c" names the directory it is
  // itself converted into.
  const std::string intoA = ThemeDir("a") + "text/";
  const std::string intoC = ThemeDir("c");
  // The order matters: "a" has to be filled before "b" copies logon.ans from it.
  WriteThemes({a, PlainTheme("b", intoA), PlainTheme("c", intoC)});

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, Header() + Converting("a") + kUpdating + Converting("b") + kUpdating + Converting("c") +
                        kUpdating + kRemoving + CannotRemove(intoA) + CannotRemove(intoC) + kConfigLine);
  EXPECT_EQ(dir.Read("bbs/sys/themes/a/text/logon.ans"), "content of old/at/logon.ans");
  EXPECT_EQ(dir.Read("bbs/sys/themes/b/text/logon.ans"), "content of old/at/logon.ans");
  // Emptying the directory named by "c" would delete these freshly written files.
  EXPECT_TRUE(dir.Exists("bbs/sys/themes/c/theme.ini"));
  EXPECT_TRUE(dir.Exists("bbs/sys/themes/c/prompts.txt"));
}

// A file name that is a path would put the theme directory outside the
// themes root, one with a zero byte (a length byte beyond the name shows
// the padding) names no directory: such a theme is left alone.
TEST_F(ConvertThemesTest, FileNameHoldingAPathIsNotConverted) {
  const std::string text = OldDir("old/t", {"a.ans"});
  // "x..y" is refused too, although it has no separator and is no directory name like "..". The
  // last name is built with an explicit length of 7, as the text would otherwise end at its first
  // zero byte.
  const std::vector<std::string> names = {"../escape", "a/b", ".", "..", "x..y", std::string("blue\0\0\0", 7)};
  std::vector<ThemeRecordA19> records;
  std::string expected = Header();
  for (const std::string& name : names) {
    records.push_back(MakeTheme(name, "", text, text, text));
    expected += "    - Converting: " + name + "\n       - Theme file name holds a path, theme not converted\n";
  }
  dir.Write("bbs/data/x..y.txt", "001 a\n");
  WriteThemes(records);

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, expected + kRemoving + kConfigLine);
  EXPECT_EQ(ListUnder("bbs/sys/"), (std::vector<std::string>{"bbs/sys/", "bbs/sys/themes/"}));
  EXPECT_EQ(ListUnder("old/"), (std::vector<std::string>{"old/", "old/t/", "old/t/a.ans"}));
  EXPECT_TRUE(dir.Exists("bbs/data/x..y.txt"));
}

TEST_F(ConvertThemesTest, StepEndsWhenThemesRootOrThemeDatIsMissing) {
  const auto config = dir.Read("bbs/tavrin.dat");
  // A plain file has the name of the themes root, so the root cannot be made. The step gives up
  // before the old data is touched, and its empty result lets the program go on.
  dir.Write("bbs/sys/themes", "a file where the root should be");
  WriteThemes({PlainTheme("blue", OldDir("old/t", {"a.ans"}))});
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, Header() + "Cannot create themes directory\n");
  EXPECT_TRUE(dir.Exists("bbs/data/theme.dat"));

  // With the blocking file gone, the second run gets past the root and meets the missing
  // theme.dat. The root is made before the theme file is opened, so it is there afterwards.
  ASSERT_EQ(::unlink(dir.Path("bbs/sys/themes").c_str()), 0);
  ASSERT_EQ(::unlink(dir.Path("bbs/data/theme.dat").c_str()), 0);
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, Header() + "Cannot open themes\n");
  EXPECT_TRUE(dir.Exists("bbs/sys/themes/"));

  EXPECT_EQ(dir.Read("bbs/tavrin.dat"), config);  // the configuration update did not run
  EXPECT_TRUE(dir.Exists("old/t/a.ans"));
}

TEST_F(ConvertThemesTest, UncreatableThemeDirectoryEndsTheProgram) {
  // A plain file where the theme directory, or one of its sub-directories, goes.
  for (const char* blockerName : {"bbs/sys/themes/blue", "bbs/sys/themes/blue/menus"}) {
    const std::string blocker = blockerName;
    // The second blocker lies inside themes/blue/, so that directory must exist first.
    dir.MakeDir(blocker.substr(0, blocker.rfind('/')));
    dir.Write(blocker, "a file in the way");
    // "green" has nothing in its way; that its directory does not appear shows that the run ends
    // at the first failure.
    const std::vector<ThemeRecordA19> records = {PlainTheme("Blue", OldDir("old/t", {"a.ans"})),
                                                 PlainTheme("green", OldDir("old/g", {"g.ans"}))};
    WriteThemes(records);

    EXPECT_EQ(Run(), 1) << blocker;

    // Both blockers give the same message, naming the theme's directory and not the sub-directory.
    // The text is spelled out because Converting() would add the copying line, which is not
    // reached.
    EXPECT_EQ(output, Header() + "    - Converting: Blue\nUnable to create directory structure at: " +
                          ThemeDir("blue") + "\n")
        << blocker;
    EXPECT_EQ(dir.Read("bbs/data/theme.dat"), Concat(records)) << blocker;
    EXPECT_FALSE(dir.Exists("bbs/sys/themes/green")) << blocker;
    EXPECT_TRUE(dir.Exists("old/t/a.ans")) << blocker;
    // In the next round themes/blue must be a directory, so the file of that name has to go.
    ASSERT_EQ(::unlink(dir.Path(blocker).c_str()), 0);
  }
}

// 120 records fill more than the 64 KiB read window, so a record read late
// in a pass comes from the file and not from memory. Record 0 is theme "a",
// record 119 theme "b"; the others have no FileName.
class ConvertThemesReadErrorTest : public ConvertThemesTest {
 protected:
  void WriteLongThemeFile() {
    // 120 records of 576 bytes make 69120, against 65536 for the window; record 119 starts at byte
    // 68544, past the first window.
    std::vector<ThemeRecordA19> records(120, MakeTheme(""));
    records.front() = PlainTheme("a", OldDir("old/at", {"a.ans"}));
    records.back() = PlainTheme("b", OldDir("old/bt", {"b.ans"}));
    WriteThemes(records);
  }
  void CutThemeFileToOneRecord() { ASSERT_EQ(::truncate(dir.Path("bbs/data/theme.dat").c_str(), 576), 0); }
};

TEST_F(ConvertThemesReadErrorTest, CopyPassReadErrorEndsTheProgram) {
  WriteLongThemeFile();
  // Fires at the first change below themes/a, while record 0 is being converted and record 119 has
  // not been read yet.
  test::DisturbOnce cut("themes/a", [&] { CutThemeFileToOneRecord(); });

  EXPECT_EQ(Run(), 1);

  EXPECT_EQ(output, Header() + Converting("a") + kUpdating + "Critical error while reading theme.dat\n");
  EXPECT_TRUE(dir.Exists("bbs/data/theme.dat"));
  // "a" has been converted by now, but the end comes before the removal pass, so its old data
  // stays too.
  EXPECT_TRUE(dir.Exists("old/at/a.ans"));
  EXPECT_TRUE(dir.Exists("bbs/data/a.txt"));
}

TEST_F(ConvertThemesReadErrorTest, RemovalPassReadErrorEmptiesNothingMore) {
  WriteLongThemeFile();
  // After the copy pass has read the last record, the file loses all but
  // its first: the removal pass can read theme "a" again, not theme "b".
  test::DisturbOnce cut("themes/b", [&] { CutThemeFileToOneRecord(); });

  // A read error is fatal in the copy pass but not here: the themes are already converted, so the
  // step still finishes and the configuration is updated.
  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, Header() + Converting("a") + kUpdating + Converting("b") + kUpdating + kRemoving +
                        "Error reading theme.dat: old theme data was not removed\n" + kConfigLine);
  // Record 0 was read before the failure, so the old data of "a" is gone; that of "b" needs record
  // 119 and stays.
  EXPECT_FALSE(dir.Exists("old/at"));
  EXPECT_FALSE(dir.Exists("bbs/data/a.txt"));
  EXPECT_EQ(ListUnder("old/b"), (std::vector<std::string>{"old/bm/", "old/bs/", "old/bt/", "old/bt/b.ans"}));
  EXPECT_TRUE(dir.Exists("bbs/data/b.txt"));
  EXPECT_TRUE(dir.Exists("bbs/sys/themes/b/text/b.ans"));
}

}  // namespace
}  // namespace tav::themes
