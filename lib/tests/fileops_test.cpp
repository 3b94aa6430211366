/*
 * Checks copying, renaming, erasing, existence tests and whole-file reads and writes by what is
 * left on disk and by the codes returned or stored in LastIoResult. Much of it is about failure: a
 * refused call must leave existing files with their bytes and create no new ones. DefaultOpenMode
 * is shared by the whole process, so two tests also read it after the calls.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "lib/dates.h"
#include "lib/fileops.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using test::ScratchDir;

// utime takes whole seconds. A failed ASSERT leaves this helper but not the test that called it.
void SetMtime(const std::string& path, std::int64_t t) {
  struct utimbuf times {};
  times.actime = static_cast<time_t>(t);
  times.modtime = static_cast<time_t>(t);
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// Uses EXPECT because gtest allows the fatal ASSERT forms only in functions returning void.
std::int64_t Mtime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtime;
}

TEST(CopyFile, CopiesBytesAcrossSeveralTransfers) {
  ScratchDir dir;
  std::string data;
  // A period of 251 does not divide a power-of-two transfer size, so a repeated or swapped block
  // would change the data.
  for (int i = 0; i < 100000; ++i) data.push_back(static_cast<char>(i % 251));
  dir.Write("a", data);
  ASSERT_TRUE(CopyFile(dir.Path("a"), dir.Path("b"), false));
  EXPECT_EQ(dir.Read("b"), data);
  EXPECT_EQ(DefaultOpenMode, 66);
}

TEST(CopyFile, EmptyFile) {
  ScratchDir dir;
  dir.Write("a", "");
  ASSERT_TRUE(CopyFile(dir.Path("a"), dir.Path("b"), false));
  EXPECT_TRUE(dir.Exists("b"));
  EXPECT_EQ(dir.Read("b"), "");
}

TEST(CopyFile, KeepTimeRoundsAnOddSecondDown) {
  ScratchDir dir;
  dir.Write("a", "x");
  // An odd second is needed to show the rounding: kept times move in two-second steps, so ...031
  // becomes ...030.
  SetMtime(dir.Path("a"), 1710498031);
  ASSERT_TRUE(CopyFile(dir.Path("a"), dir.Path("b"), true));
  EXPECT_EQ(Mtime(dir.Path("b")), 1710498030);
}

TEST(CopyFile, MissingSourceFails) {
  ScratchDir dir;
  EXPECT_FALSE(CopyFile(dir.Path("none"), dir.Path("b"), false));
  EXPECT_EQ(LastIoResult, kNotFound);
  // The source has to be opened before the target is created, or an empty b would be left behind.
  EXPECT_FALSE(dir.Exists("b"));
}

TEST(CopyFile, OntoItselfUnderAnotherNameLeavesItAlone) {
  ScratchDir dir;
  dir.Write("a", "precious");
  // A hard link gives one file two names, which comparing path text cannot detect. Truncating the
  // target would empty the source as well.
  ASSERT_EQ(::link(dir.Path("a").c_str(), dir.Path("b").c_str()), 0);
  EXPECT_FALSE(CopyFile(dir.Path("a"), dir.Path("b"), false));
  // Root() ends in a slash, so this is a second spelling of the same path.
  EXPECT_FALSE(CopyFile(dir.Path("a"), dir.Root() + "./a", false));
  EXPECT_EQ(dir.Read("a"), "precious");
}

TEST(ForceRename, ReplacesTheTargetAndReportsAMissingSource) {
  ScratchDir dir;
  dir.Write("old", "new content");
  dir.Write("target", "old content");
  EXPECT_EQ(ForceRename(dir.Path("old"), dir.Path("target")), kOk);
  EXPECT_EQ(dir.Read("target"), "new content");
  EXPECT_FALSE(dir.Exists("old"));
  // Nothing to rename: the target stays.
  EXPECT_EQ(ForceRename(dir.Path("old"), dir.Path("target")), kNotFound);
  EXPECT_EQ(dir.Read("target"), "new content");
}

TEST(RenameFile, ReplacesAnExistingTarget) {
  ScratchDir dir;
  dir.Write("users.new", "N");
  dir.Write("users.dat", "O");
  EXPECT_EQ(RenameFile(dir.Path("users.new"), dir.Path("users.dat")), kOk);
  EXPECT_EQ(dir.Read("users.dat"), "N");
  // The first rename used up users.new, so this call has no source and must not disturb the
  // target.
  EXPECT_NE(RenameFile(dir.Path("users.new"), dir.Path("users.dat")), kOk);
  EXPECT_EQ(dir.Read("users.dat"), "N");
}

TEST(RenameFile, FailedFallbackLeavesTheOldFile) {
  ScratchDir dir;
  dir.Write("a", "keep");
  dir.MakeDir("d");
  dir.Write("d/inside", "x");  // a non-empty directory cannot be replaced by a file
  EXPECT_NE(RenameFile(dir.Path("a"), dir.Path("d")), kOk);
  // The source may go only once its content has reached the target.
  EXPECT_EQ(dir.Read("a"), "keep");
}

TEST(EraseFile, ErasesFilesOnly) {
  ScratchDir dir;
  dir.Write("a", "x");
  dir.MakeDir("d");
  DefaultOpenMode = 2;
  EXPECT_TRUE(EraseFile(dir.Path("a")));
  EXPECT_FALSE(dir.Exists("a"));
  EXPECT_FALSE(EraseFile(dir.Path("a")));
  EXPECT_EQ(LastIoResult, kNotFound);
  EXPECT_FALSE(EraseFile(dir.Path("d")));
  EXPECT_TRUE(dir.Exists("d"));
  // The mode set above has survived a success, a missing name and a refused directory.
  EXPECT_EQ(DefaultOpenMode, 2);
}

TEST(FileExists, AnythingUnderTheName) {
  ScratchDir dir;
  dir.Write("a", "");
  dir.MakeDir("d");
  EXPECT_TRUE(FileExists(dir.Path("a")));
  // A directory counts as existing here, although EraseFile refuses to remove one.
  EXPECT_TRUE(FileExists(dir.Path("d")));
  EXPECT_FALSE(FileExists(dir.Path("none")));
  EXPECT_FALSE(FileExists(""));
}

TEST(WholeFiles, WriteReplacesThroughAWorkNameAndReadsBack) {
  ScratchDir dir;
  dir.Write("t.txt", "old");
  ASSERT_EQ(WriteWholeFile(dir.Path("t.txt"), "line\n"), kOk);
  std::string back;
  ASSERT_EQ(ReadWholeFile(dir.Path("t.txt"), back), kOk);
  EXPECT_EQ(back, "line\n");
  // The work name must not outlive a successful write.
  EXPECT_FALSE(dir.Exists("t.txt.tmp"));
}

// A damaged counted string can carry zero bytes into a name; the system
// would read the name only up to the first of them, so "users\0.new" and
// "users\0.dat" would be one file. Such a name names no file at all.
TEST(NameWithAZeroByte, NamesNoFile) {
  ScratchDir dir;
  dir.Write("users", "keep me");
  // The zero byte is added as a std::string of length 1, because appending the literal "\0" would
  // add nothing.
  const std::string source = dir.Path("users") + std::string(1, '\0') + ".dat";
  const std::string target = dir.Path("users") + std::string(1, '\0') + ".new";
  EXPECT_FALSE(FileExists(source));
  RecordFile in(source);
  EXPECT_EQ(in.Open(1), os::kOtherError);
  RecordFile out(target);
  EXPECT_EQ(out.Create(1), os::kOtherError);
  EXPECT_FALSE(EraseFile(source));
  EXPECT_NE(RenameFile(target, source), kOk);
  EXPECT_FALSE(CopyFile(dir.Path("users"), target, false));
  EXPECT_EQ(dir.Read("users"), "keep me");
  // Had the names been cut at the zero byte, Create would have emptied "users" and the erase would
  // have removed it.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"users"});
}

}  // namespace
}  // namespace tav
