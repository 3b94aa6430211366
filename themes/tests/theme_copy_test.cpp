// Tests of the copy of one old theme directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/console.h"
#include "lib/tests/scratch.h"
#include "themes/tests/fixtures.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

using tav::test::ScratchDir;

constexpr std::int64_t kTime = 1200000000;  // an even second

class CopyThemeFilesTest : public ::testing::Test {
 protected:
  // old/sub exists in each test, so a copy from old/ must pass over a sub-directory without
  // counting it as a failure.
  void SetUp() override {
    dir.MakeDir("old/sub");
    dir.MakeDir("new");
    dir.MakeDir("sys");
  }

  bool Run(const std::string& source, const std::string& target, const std::string& tools) {
    // The text is taken while the capture is still alive. Each call replaces output, so a test
    // with several runs has to check it after each one.
    console::Capture cap;
    const bool ok = CopyThemeFiles(source, target, tools);
    output = cap.Text();
    return ok;
  }

  ScratchDir dir;
  std::string output;
};

TEST_F(CopyThemeFilesTest, CopiesEveryFileWithItsTimeAndSetsToolFilesApart) {
  // Tool files are matched by whole name, ignoring case: "ZEDA.EXE", "qorl.ini" and "zedaini" come
  // close but stay theme files. "ZEDA.INI" and "zeda.ini" must both arrive under their own
  // spelling, which takes a file system that tells case apart.
  const std::vector<std::string> themeFiles = {"logon.ans", ".hidden", "readonly.asc", "ZEDA.EXE", "qorl.ini", "zedaini"};
  const std::vector<std::string> toolFiles = {"zeda", "Qorl", "ZEDA.INI", "zeda.ini"};
  for (const std::string& name : themeFiles) dir.Write("old/" + name, "theme " + name);
  for (const std::string& name : toolFiles) dir.Write("old/" + name, "tool " + name);
  ::chmod(dir.Path("old/readonly.asc").c_str(), 0444);
  dir.Write("old/sub/deep.ans", "not copied");
  test::SetMtime(dir.Path("old/logon.ans"), kTime);
  // Two seconds away from the theme file's time, so a time taken from the wrong source would show.
  test::SetMtime(dir.Path("old/zeda"), kTime + 2);

  EXPECT_TRUE(Run(dir.Path("old"), dir.Path("new"), dir.Path("sys/")));

  EXPECT_EQ(output, "");
  for (const std::string& name : themeFiles) EXPECT_EQ(dir.Read("new/" + name), "theme " + name) << name;
  for (const std::string& name : toolFiles) EXPECT_EQ(dir.Read("sys/" + name), "tool " + name) << name;
  std::vector<std::string> expected = {"new/", "sys/"};
  for (const std::string& name : themeFiles) expected.push_back("new/" + name);
  for (const std::string& name : toolFiles) expected.push_back("sys/" + name);
  std::sort(expected.begin(), expected.end());
  // Everything outside old/ is compared, so a stray file beside the two target directories fails
  // the test as well.
  std::vector<std::string> copies;
  for (const std::string& path : dir.List())
    if (path.rfind("old/", 0) != 0) copies.push_back(path);
  EXPECT_EQ(copies, expected);  // no sub-directory, nothing else
  EXPECT_EQ(test::Mtime(dir.Path("new/logon.ans")), kTime);
  EXPECT_EQ(test::Mtime(dir.Path("sys/zeda")), kTime + 2);
}

TEST_F(CopyThemeFilesTest, WithoutToolDirectoryToolFilesAreThemeFiles) {
  dir.Write("old/ZEDA", "tool");
  // Source and target end in a separator here and do not in the first test; both forms must work.
  EXPECT_TRUE(Run(dir.Path("old/"), dir.Path("new/"), ""));
  EXPECT_EQ(dir.Read("new/ZEDA"), "tool");
  EXPECT_FALSE(dir.Exists("sys/ZEDA"));
}

TEST_F(CopyThemeFilesTest, EmptySourceCopiesNothing) {
  dir.MakeDir("empty");
  EXPECT_TRUE(Run(dir.Path("empty"), dir.Path("new"), dir.Path("sys/")));
  EXPECT_EQ(output, "");
  EXPECT_FALSE(dir.Exists("new/sub"));
}

TEST_F(CopyThemeFilesTest, MissingDirectoryIsReportedAsPassed) {
  dir.Write("old/logon.ans", "x");
  dir.Write("plain", "a file, not a directory");
  // The message repeats both paths as given, with or without the closing separator. In the last
  // case the target exists but is a plain file, which counts as missing.
  const struct {
    std::string source, target;
  } cases[] = {
      {dir.Path("missing"), dir.Path("new")},
      {dir.Path("old"), dir.Path("missing/")},
      {dir.Path("old/"), dir.Path("plain")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Run(c.source, c.target, dir.Path("sys/")));
    EXPECT_EQ(output, "Directory does not exist: " + c.source + " > " + c.target + "\n");
  }
  EXPECT_FALSE(dir.Exists("new/logon.ans"));
}

TEST_F(CopyThemeFilesTest, FailedCopyNamesTheSourceWithItsSeparator) {
  dir.Write("old/logon.ans", "x");
  // A directory in the way blocks the copy even for the root user, whom file permissions would not
  // stop.
  dir.MakeDir("new/logon.ans");  // the destination cannot be created
  EXPECT_FALSE(Run(dir.Path("old"), dir.Path("new"), dir.Path("sys/")));
  EXPECT_EQ(output, "Cannot copy " + dir.Path("old/logon.ans") + "\n");
}

}  // namespace
}  // namespace tav::themes
