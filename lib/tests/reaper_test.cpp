/*
 * Checks that Reaper deletes whole directory trees and leaves their surroundings alone. Remove
 * hands over a tree and Wait blocks until the work is done, so the tests list the directory after
 * Wait or after the destructor.
 */
#include "lib/reaper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/tests/scratch.h"

namespace tav {
namespace {

using test::ScratchDir;

// A tree deep and wide enough that several workers share it.
void MakeTrash(const ScratchDir& dir, const std::string& top) {
  dir.MakeDir(top);
  for (int a = 0; a < 6; ++a) {
    const std::string level = top + "/d" + std::to_string(a);
    dir.MakeDir(level);
    dir.MakeDir(level + "/inner");
    dir.MakeDir(level + "/inner/empty");
    // Six branches of 40 files, six deep.bin and loose.txt make 247 files. The empty inner
    // directories check that a directory without files goes too.
    for (int f = 0; f < 40; ++f) dir.Write(level + "/f" + std::to_string(f), std::string(100, 'x'));
    dir.Write(level + "/inner/deep.bin", "deep");
  }
  dir.Write(top + "/loose.txt", "loose");
}

TEST(Reaper, RemovesWholeTreesAndNothingElse) {
  ScratchDir dir;
  MakeTrash(dir, "one");
  MakeTrash(dir, "two");
  dir.Write("keep.txt", "kept");
  {
    Reaper reaper(3);
    reaper.Remove(dir.Path("one"));
    reaper.Remove(dir.Path("two"));
    reaper.Wait();
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"keep.txt"}));
    // Usable again after a wait.
    MakeTrash(dir, "three");
    reaper.Remove(dir.Path("three"));
  }  // the destructor waits
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"keep.txt"}));
}

TEST(Reaper, DoesNotFollowSymbolicLinks) {
  ScratchDir dir;
  dir.MakeDir("outside");
  dir.Write("outside/precious.dat", "precious");
  MakeTrash(dir, "trash");
  // One link leads to a directory and one to a file. The links themselves must go, while following
  // either would destroy precious.dat.
  ASSERT_EQ(::symlink(dir.Path("outside").c_str(), dir.Path("trash/d0/link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path("outside/precious.dat").c_str(), dir.Path("trash/file-link").c_str()), 0);
  Reaper reaper;
  reaper.Remove(dir.Path("trash"));
  reaper.Wait();
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"outside/", "outside/precious.dat"}));
  EXPECT_EQ(dir.Read("outside/precious.dat"), "precious");
}

TEST(Reaper, AMissingTreeOrNoWorkIsHarmless) {
  ScratchDir dir;
  Reaper reaper;
  // With no work queued, Wait has to return instead of blocking.
  reaper.Wait();  // nothing given
  // Remove gives no result, so a missing path passes silently.
  reaper.Remove(dir.Path("never-made"));
  reaper.Wait();
  EXPECT_TRUE(dir.List().empty());
}

}  // namespace
}  // namespace tav
