/*
 * Runs the directory helpers on real entries below a scratch directory that each test creates for
 * itself. `MakeMixedDirectory` supplies one entry per attribute kind, and the tests of listing,
 * cleaning and file dates derive their expectations from that set. The two bulk calls,
 * `ListEntryKinds` and `StatEach`, are compared with `ListDirectory` and `Stat`, so a change to
 * one side of a pair must keep the other in step.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>

#include "lib/dates.h"
#include "lib/dirs.h"
#include "lib/os.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using test::InDir;
using test::ScratchDir;

// A directory holding one entry of each attribute kind.
void MakeMixedDirectory(const ScratchDir& dir) {
  dir.MakeDir("m/sub");
  dir.Write("m/plain.txt", "p");
  dir.Write("m/Keep.TXT", "k");
  // Mode 0444 removes every write bit, which is what the listing reports as read-only; the leading
  // dot of the last name makes that entry hidden.
  dir.Write("m/readonly.txt", "r");
  ::chmod(dir.Path("m/readonly.txt").c_str(), 0444);
  dir.Write("m/.hidden", "h");
}

// Sorts the names because the order in which a file system returns entries is not fixed.
std::vector<std::string> Names(const std::vector<FoundEntry>& entries) {
  std::vector<std::string> names;
  for (const FoundEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Listing, MaskThirtyTwoGivesPlainWritableVisibleFiles) {
  ScratchDir dir;
  MakeMixedDirectory(dir);
  std::vector<FoundEntry> found;
  // The subdirectory, the read-only file and the hidden file each carry an attribute that this
  // mask does not admit, which leaves two names.
  ASSERT_TRUE(ListDirectory(dir.Path("m/"), kMaskFiles, found));
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Keep.TXT", "plain.txt"}));
}

TEST(Listing, MaskSixtyThreeGivesEverything) {
  ScratchDir dir;
  MakeMixedDirectory(dir);
  std::vector<FoundEntry> found;
  ASSERT_TRUE(ListDirectory(dir.Path("m/"), kMaskAll, found));
  EXPECT_EQ(Names(found), (std::vector<std::string>{".hidden", "Keep.TXT", "plain.txt", "readonly.txt", "sub"}));
  for (const FoundEntry& e : found) {
    // Compares the whole attribute value, not single bits, so an extra bit fails as well; a plain
    // file must report 0.
    const std::uint8_t expected = e.name == "sub"            ? kAttrDirectory
                                  : e.name == ".hidden"      ? kAttrHidden
                                  : e.name == "readonly.txt" ? kAttrReadOnly
                                                             : 0;
    EXPECT_EQ(e.attributes, expected) << e.name;
  }
}

TEST(Listing, MissingDirectoryFails) {
  ScratchDir dir;
  std::vector<FoundEntry> found;
  EXPECT_FALSE(ListDirectory(dir.Path("none/"), kMaskAll, found));
}

// The kinds-only listing agrees with the full listing of mask 63 on every
// name and directory bit, links included (followed; a dangling one is left
// out by both).
TEST(Listing, KindsAgreeWithTheFullListing) {
  ScratchDir dir;
  MakeMixedDirectory(dir);
  // A relative link target is resolved from the directory that holds the link, so "sub" here means
  // "m/sub".
  ASSERT_EQ(::symlink("sub", dir.Path("m/link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("plain.txt", dir.Path("m/link-to-file").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.Path("m/dangling").c_str()), 0);
  std::vector<FoundEntry> full;
  ASSERT_TRUE(ListDirectory(dir.Path("m/"), kMaskAll, full));
  std::vector<NamedEntry> kinds;
  ASSERT_TRUE(ListEntryKinds(dir.Path("m/"), kinds));
  std::vector<std::pair<std::string, bool>> fromFull, fromKinds;
  for (const FoundEntry& e : full) fromFull.emplace_back(e.name, (e.attributes & kAttrDirectory) != 0);
  for (const NamedEntry& e : kinds) fromKinds.emplace_back(e.name, e.isDirectory);
  EXPECT_EQ(fromKinds, fromFull);  // the same order too
  // Five mixed entries plus the two links that resolve make seven; the dangling link is missing.
  EXPECT_EQ(fromKinds.size(), 7u);
  // A link to a directory counts as a directory, since the kind is that of its target.
  EXPECT_NE(std::find(fromKinds.begin(), fromKinds.end(), std::make_pair(std::string("link-to-dir"), true)),
            fromKinds.end());
  EXPECT_FALSE(ListEntryKinds(dir.Path("none/"), kinds));
}

// The status calls made together agree with one Stat per path, whatever
// the path: in one directory or another, through a link, missing, through
// a plain file, ending in "/", relative without a directory, empty.
TEST(StatEach, AgreesWithStat) {
  ScratchDir dir;
  dir.MakeDir("a/sub");
  dir.MakeDir("b");
  dir.Write("a/one", "1");
  dir.Write("a/two", "22");
  dir.Write("b/three", "333");
  ASSERT_EQ(::symlink("a", dir.Path("link").c_str()), 0);
  InDir in(dir.Root());
  // "a/one" appears twice, and "a/two", "link/two" and "b/../a/two" reach one file by different
  // routes. Results are matched by index, so each spelling needs its own answer in its own place.
  std::vector<std::string> paths = {"a/one", "a/two", "a/missing", "b/three", "a/one", "link/two", "a/sub/",
                                    "a/sub",  "a/one/x", "none/x", "a", "", "b/../a/two", dir.Path("b/three")};
  // Brings the list to 314 paths and keeps switching between two directories, so neighbouring
  // results differ and a misplaced one is noticed.
  for (int i = 0; i < 300; ++i) paths.push_back(i % 3 == 0 ? "b/three" : "a/two");  // enough for the helpers
  std::vector<os::Status> together;
  os::StatEach(paths, together);
  // Must stop the test on a mismatch, because the loop below indexes `together` by the positions
  // of `paths`.
  ASSERT_EQ(together.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const os::Status one = os::Stat(paths[i]);
    EXPECT_EQ(together[i].exists, one.exists) << paths[i];
    EXPECT_EQ(together[i].isDir, one.isDir) << paths[i];
    EXPECT_EQ(together[i].inode, one.inode) << paths[i];
    EXPECT_EQ(together[i].size, one.size) << paths[i];
    EXPECT_EQ(together[i].mtimeSec, one.mtimeSec) << paths[i];
  }
  // Agreement alone would also hold if both calls found nothing, so one present and one missing
  // path are pinned down.
  EXPECT_TRUE(together[0].exists);
  EXPECT_FALSE(together[2].exists);
}

TEST(DirExists, OnlyDirectories) {
  ScratchDir dir;
  dir.MakeDir("d");
  dir.Write("f", "");
  EXPECT_TRUE(DirExists(dir.Path("d")));
  // Trailing slashes do not change the answer, even when doubled.
  EXPECT_TRUE(DirExists(dir.Path("d//")));
  EXPECT_FALSE(DirExists(dir.Path("f")));
  EXPECT_FALSE(DirExists(dir.Path("none")));
  EXPECT_FALSE(DirExists(""));
  EXPECT_TRUE(DirExists("/"));
}

TEST(CreateDirPath, RelativePathPieceByPiece) {
  ScratchDir dir;
  InDir in(dir.Root());
  // None of the three levels exists yet, so the parents have to be created on the way.
  EXPECT_TRUE(CreateDirPath("a/b/c"));
  EXPECT_TRUE(DirExists(dir.Path("a/b/c")));
  // Success means that the directory exists afterwards, not that this call made it; callers need
  // no check beforehand.
  EXPECT_TRUE(CreateDirPath(dir.Path("a/b/c/")));  // already there
}

TEST(CreateDirPath, AbsolutePathAndAFileInTheWay) {
  ScratchDir dir;
  EXPECT_TRUE(CreateDirPath(dir.Path("x/y")));
  EXPECT_TRUE(DirExists(dir.Path("x/y")));
  dir.Write("plain", "");
  // "plain" is a file and cannot hold a subdirectory, so the path fails at its first piece.
  EXPECT_FALSE(CreateDirPath(dir.Path("plain/sub")));
}

TEST(CleanDirectory, KeepsTheNamedFileInAnyCaseAndWhatTheMaskSkips) {
  ScratchDir dir;
  MakeMixedDirectory(dir);
  // "KEEP.txt" spares "Keep.TXT" because the names are compared without regard to case. The
  // read-only, hidden and directory entries survive for another reason: the cleaning never selects
  // them.
  CleanDirectory(dir.Path("m/"), "KEEP.txt");
  EXPECT_FALSE(dir.Exists("m/plain.txt"));
  EXPECT_TRUE(dir.Exists("m/Keep.TXT"));
  EXPECT_TRUE(dir.Exists("m/readonly.txt"));
  EXPECT_TRUE(dir.Exists("m/.hidden"));
  EXPECT_TRUE(dir.Exists("m/sub"));
  // A second run that no longer names "Keep.TXT" deletes it, which shows that only the name had
  // spared it.
  CleanDirectory(dir.Path("m/"), "");
  EXPECT_FALSE(dir.Exists("m/Keep.TXT"));
}

TEST(RemoveDir, OnlyEmptyDirectories) {
  ScratchDir dir;
  dir.MakeDir("e");
  dir.MakeDir("full");
  dir.Write("full/f", "");
  EXPECT_TRUE(RemoveDir(dir.Path("e//")));
  EXPECT_FALSE(dir.Exists("e"));
  // A refused removal must also leave the contents in place, hence the check of the file inside.
  EXPECT_FALSE(RemoveDir(dir.Path("full")));
  EXPECT_TRUE(dir.Exists("full/f"));
  EXPECT_FALSE(RemoveDir(""));
}

TEST(FileUnixDate, LocalTimeOfPlainFilesOnly) {
  ScratchDir dir;
  MakeMixedDirectory(dir);
  const std::int64_t t = 1710498030;
  struct utimbuf times {};
  times.actime = times.modtime = static_cast<time_t>(t);
  // Fixes the modification time so that the expected value is known; without it the next check
  // would compare against the moment of creation.
  ASSERT_EQ(::utime(dir.Path("m/plain.txt").c_str(), &times), 0);
  // The result is the modification time moved to local time, not plain UTC seconds.
  EXPECT_EQ(FileUnixDate(dir.Path("m/plain.txt")), t + RunUtcOffset());
  // 0 stands for "no plain file": read-only, hidden, directory and missing paths all give it, and
  // the caller cannot tell them apart.
  EXPECT_EQ(FileUnixDate(dir.Path("m/readonly.txt")), 0);
  EXPECT_EQ(FileUnixDate(dir.Path("m/.hidden")), 0);
  EXPECT_EQ(FileUnixDate(dir.Path("m/sub")), 0);
  EXPECT_EQ(FileUnixDate(dir.Path("m/none")), 0);
}

}  // namespace
}  // namespace tav
