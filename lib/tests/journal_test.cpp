/*
 * Checks that changes made through the ordinary file calls can be undone or kept by a Journal,
 * which those calls are not handed as an argument. A rollback test takes a Snapshot, calls Begin,
 * changes files, rolls back or recovers through a new Journal on the same directory, and compares
 * snapshots. Begin has to come before the first change, and Finish before checking that the
 * journal directory is gone. The last test uses no journal and looks at the fault record kept in
 * os.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "lib/dirs.h"
#include "lib/fileops.h"
#include "lib/journal.h"
#include "lib/os.h"
#include "lib/recfile.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// Everything that must come back after a rollback: kind, bytes, bits, time.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& rel : dir.List()) {
    // The journal's own directory comes and goes during a test, so it would make equal trees look
    // different.
    if (rel.rfind(".tavrin-journal", 0) == 0) continue;
    struct stat st {};
    ::lstat(dir.Path(rel).c_str(), &st);
    std::string desc = std::to_string(st.st_mode) + ":";
    // Just regular files get a time and bytes. A directory's time moves whenever an entry is added
    // or removed in it, so comparing it would fail after a correct rollback.
    if (S_ISREG(st.st_mode)) desc += std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                                     ":" + dir.Read(rel);
    out[rel] = desc;
  }
  return out;
}

// A small installation and one of every kind of change the steps make.
void MakeTree(const ScratchDir& dir) {
  dir.MakeDir("data");
  dir.MakeDir("old/text");
  dir.Write("data/users.dat", "users-original");
  dir.Write("data/inplace.jlr", std::string(100000, 'j'));
  dir.Write("data/stale.new", "stale");
  dir.Write("data/erase.me", "bye");
  dir.Write("old/text/a.txt", "text a");
  dir.Write("timed", "t");
  ::chmod(dir.Path("data/users.dat").c_str(), 0600);
}

void MakeChanges(const ScratchDir& dir) {
  // In place, in the middle of a file.
  RecordFile jlr(dir.Path("data/inplace.jlr"));
  ASSERT_EQ(jlr.Open(16), kOk);
  // Record 10 of 16 bytes starts at byte 160, well inside the 100000-byte file, so the size stays
  // the same and only bytes 160 to 175 change.
  ASSERT_EQ(jlr.Seek(10), kOk);
  ASSERT_EQ(jlr.WriteRecord("XXXXXXXXXXXXXXXX"), kOk);
  ASSERT_EQ(jlr.Close(), kOk);
  // Created, then renamed over a live file.
  RecordFile fresh(dir.Path("data/users.new"));
  // The second argument names the file whose permission bits the new one takes, here the 0600 set
  // in MakeTree.
  ASSERT_EQ(fresh.Create(1, dir.Path("data/users.dat")), kOk);
  // The count comes back through a reference. Nobody needs it, so it goes into an unnamed integer
  // that lives until the end of the expression.
  ASSERT_EQ(fresh.WriteRecords("converted", 9, *std::make_unique<std::uint32_t>()), kOk);
  ASSERT_EQ(fresh.Close(), kOk);
  ASSERT_EQ(RenameFile(dir.Path("data/users.new"), dir.Path("data/users.dat")), kOk);
  // Truncated by a create over an existing file.
  RecordFile stale(dir.Path("data/stale.new"));
  // Creating over the old file drops its content, so the journal's backup is the one place "stale"
  // can come back from.
  ASSERT_EQ(stale.Create(1), kOk);
  ASSERT_EQ(stale.Close(), kOk);
  ASSERT_TRUE(EraseFile(dir.Path("data/erase.me")));
  // A directory tree made, and an old one emptied and removed.
  ASSERT_TRUE(CreateDirPath(dir.Path("themes/default/text")));
  ASSERT_TRUE(CopyFile(dir.Path("old/text/a.txt"), dir.Path("themes/default/text/a.txt"), true));
  // The copy above has to be made first, and RemoveDir has to follow, since it needs an empty
  // directory.
  CleanDirectory(dir.Path("old/text/"), "");
  ASSERT_TRUE(RemoveDir(dir.Path("old/text")));
  // Bytes and bits stay the same here; the change is visible to Snapshot through the modification
  // time.
  ASSERT_TRUE(SetFileDosTime(dir.Path("timed"), 0x58000000));
}

TEST(Journal, RollbackPutsEveryPathBack) {
  ScratchDir dir;
  MakeTree(dir);
  const auto before = Snapshot(dir);
  Journal journal(dir.Path(".tavrin-journal"));
  ASSERT_EQ(journal.Begin(), os::kOk);
  MakeChanges(dir);
  // Without this check the test would also pass if no change had taken place.
  ASSERT_NE(Snapshot(dir), before);
  ASSERT_EQ(journal.Rollback(), os::kOk);
  EXPECT_EQ(Snapshot(dir), before);
  journal.Finish();
  EXPECT_FALSE(dir.Exists(".tavrin-journal"));
}

TEST(Journal, CommitKeepsTheChangesAndRemovesTheJournal) {
  ScratchDir dir;
  MakeTree(dir);
  Journal journal(dir.Path(".tavrin-journal"));
  ASSERT_EQ(journal.Begin(), os::kOk);
  MakeChanges(dir);
  const auto after = Snapshot(dir);
  ASSERT_EQ(journal.Commit(), os::kOk);
  EXPECT_EQ(Snapshot(dir), after);
  journal.Finish();
  EXPECT_FALSE(dir.Exists(".tavrin-journal"));
  // A committed journal must leave nothing to play back, or the next start would undo finished
  // work.
  Journal again(dir.Path(".tavrin-journal"));
  EXPECT_EQ(again.Recover(), Journal::Recovery::Nothing);
  EXPECT_EQ(Snapshot(dir), after);
}

TEST(Journal, AJournalLeftBehindIsPlayedBackAndPlaybackCanBeRepeated) {
  ScratchDir dir;
  MakeTree(dir);
  const auto before = Snapshot(dir);
  {
    Journal journal(dir.Path(".tavrin-journal"));
    ASSERT_EQ(journal.Begin(), os::kOk);
    MakeChanges(dir);
    // The process dies here: no commit, no rollback. Keep a copy of the
    // journal to play it a second time, as after a crash during playback.
    fs::copy(dir.Path(".tavrin-journal"), dir.Path("journal-copy"),
             fs::copy_options::recursive | fs::copy_options::create_hard_links);
  }
  // The block destroyed the first Journal without Commit or Rollback. The destructor must leave
  // the directory in place for Recover to find.
  Journal recovery(dir.Path(".tavrin-journal"));
  EXPECT_EQ(recovery.Recover(), Journal::Recovery::RolledBack);
  // The copy consists of hard links, so removing the first journal took away names but not the
  // backup data. The second playback runs on a tree that is already restored and must not alter
  // it.
  fs::rename(dir.Path("journal-copy"), dir.Path(".tavrin-journal"));
  Journal second(dir.Path(".tavrin-journal"));
  EXPECT_EQ(second.Recover(), Journal::Recovery::RolledBack);
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(Journal, ATornLastRecordIsIgnored) {
  ScratchDir dir;
  MakeTree(dir);
  const auto before = Snapshot(dir);
  {
    Journal journal(dir.Path(".tavrin-journal"));
    ASSERT_EQ(journal.Begin(), os::kOk);
    MakeChanges(dir);
  }
  std::ofstream(dir.Path(".tavrin-journal/log"), std::ios::app | std::ios::binary) << "\x40\x00\x00\x00garbage";
  Journal recovery(dir.Path(".tavrin-journal"));
  // An incomplete tail in the log must not keep the whole records before it from being played
  // back.
  EXPECT_EQ(recovery.Recover(), Journal::Recovery::RolledBack);
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(Journal, AFileRenamedThenWrittenInPlaceKeepsTheOriginalBackup) {
  ScratchDir dir;
  dir.Write("a", "original a");
  const auto before = Snapshot(dir);
  Journal journal(dir.Path(".tavrin-journal"));
  ASSERT_EQ(journal.Begin(), os::kOk);
  ASSERT_EQ(ForceRename(dir.Path("a"), dir.Path("b")), kOk);
  RecordFile b(dir.Path("b"));
  ASSERT_EQ(b.Open(1), kOk);
  // Undoing the rename alone would bring back a as "CHANGEDl a", so the old bytes have to be saved
  // before this write even though the file now goes by another name.
  ASSERT_EQ(b.WriteRecords("CHANGED", 7, *std::make_unique<std::uint32_t>()), kOk);
  ASSERT_EQ(b.Close(), kOk);
  ASSERT_EQ(journal.Rollback(), os::kOk);
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(Journal, FaultsAreRecordedForFailedWrites) {
  os::ClearFaults();
  ScratchDir dir;
  dir.Write("f", "x");
  RecordFile f(dir.Path("f"));
  DefaultOpenMode = 0;  // read only: the write must fail
  ASSERT_EQ(f.Open(1), kOk);
  // The mode is read when the file is opened, so it can be put back before the write.
  DefaultOpenMode = 2;
  ASSERT_EQ(f.WriteRecord("y"), kOk);  // buffered
  // The buffered byte goes to the file here, so Close is the call that reports the refusal.
  EXPECT_NE(f.Close(), kOk);
  ASSERT_NE(os::FirstFault(), nullptr);
  EXPECT_EQ(os::FirstFault()->path, dir.Path("f"));
  os::ClearFaults();
  EXPECT_FALSE(EraseFile(dir.Path("missing")));  // an ordinary outcome, not a fault
  EXPECT_EQ(os::FirstFault(), nullptr);
}

}  // namespace
}  // namespace tav
