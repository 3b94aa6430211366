// The rollback journal: every gate of the ladder is all or nothing.
//
// While a gate runs, the journal watches the operating-system seam and,
// before the first change of each path, keeps what is needed to undo it:
//
// - an existing file that is erased, renamed or replaced is kept whole in
//   the journal's shadow tree, under its own path (".tavrin-journal/tree/
//   rel/data/users.dat"): an erase becomes a rename into the tree, a rename
//   keeps a hard link there; the place in the tree says where it belongs;
// - an existing file changed in place or truncated is copied into the tree
//   and the copy forced to the disk before the change;
// - a path that did not exist, a removed directory and a changed file time
//   are records of the log; everything made inside a directory the gate
//   created goes with that directory and needs no record.
//
// When the gate ends as its conversions say, the driver makes every change
// durable, stores the new stamp and commits: deleting the log is the
// commit. When the gate meets an I/O error no conversion handles, or the
// run is killed, the log is played back in reverse and the tree put back,
// which leaves every path as it was before the gate; playback can itself be
// interrupted and run again. A run killed after the stamp was stored finds
// its gate complete and keeps it.
//
// Once a transaction has ended, its tree (the originals it kept, and the
// files its gate erased that needed no keeping) is moved aside and deleted
// on worker threads while the next gate runs.
//
// Only copies are forced to the disk one by one. Records and tree entries
// rely on the file system keeping metadata changes in order (ext4 and XFS
// journal them in order), so after a power loss an entry is never missing
// while the change it undoes is there; the cost of a gate follows the files
// it rewrites in place, not the files or records it touches.
//
// The journal lives in a hidden directory of the BBS root, so no listing
// of the theme steps (which skip directories) ever sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/os.h"
#include "lib/reaper.h"

namespace tav {

inline constexpr const char* kJournalDir = ".tavrin-journal";

class Journal final : public os::ChangeObserver {
 public:
  explicit Journal(std::string directory = kJournalDir);
  ~Journal() override;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  enum class Recovery { Nothing, RolledBack, Completed, Failed };
  // Deals with a journal left by an interrupted run, then removes it: when
  // `completed` says the transaction had reached its end (its outcome was
  // stored: given the note the transaction began with), the changes stay;
  // otherwise the log is played back.
  using CompletedTest = bool (*)(const std::string& note);
  Recovery Recover(CompletedTest completed = nullptr);

  // Starts a transaction and begins watching the seam. `note` is kept at
  // the head of the log for Recover (the driver keeps the stamp the gate
  // will store).
  os::Code Begin(const std::string& note = {});
  // Forces every change of the transaction to the disk (before the stamp
  // that depends on them is stored).
  os::Code SyncChanges();
  // Ends the transaction keeping its changes.
  os::Code Commit();
  // The same, once `storeOutcome` has stored what the transaction achieved
  // (the driver's stamp) and forced it to the disk itself: the changes are
  // made durable before it, and the commit follows it. When it fails,
  // nothing is committed and the transaction can still be rolled back.
  os::Code Commit(const std::function<bool()>& storeOutcome);
  // Ends the transaction undoing its changes.
  os::Code Rollback();
  // At the end of the run: waits for the deletion of what the transactions
  // kept and removes the journal, unless a transaction is still to be undone
  // by the next run.
  void Finish();

  bool Active() const { return active_; }
  // Files kept, records written: for the benchmark report.
  std::uint64_t BackupCount() const { return backups_; }
  std::uint64_t BytesCopied() const { return bytesCopied_; }

  // The seam's change notifications.
  os::Code BeforeModify(const std::string& path) override;
  os::Code BeforeCreate(const std::string& path) override;
  os::Code BeforeRename(const std::string& from, const std::string& to) override;
  os::Code BeforeUnlink(const std::string& path) override;
  os::Code BeforeMkdir(const std::string& path) override;
  os::Code BeforeRmdir(const std::string& path) override;
  os::Code BeforeSetTimes(const std::string& path) override;
  bool TakeUnlink(const std::string& path, os::Code& result) override;

  // One undo record (public for the playback code and its tests).
  enum class Kind : std::uint8_t { Created = 1, Saved = 2, RemovedDir = 3, Times = 4, Note = 5 };
  struct Record {
    Kind kind = Kind::Created;
    std::string path;
    std::string backup;  // Saved: the file holding the original
    std::uint32_t mode = 0, uid = 0, gid = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
  };

 private:
  enum class Coverage : std::uint8_t { TimesOnly, Full };
  enum class Keep : std::uint8_t { Move, Link, Copy };

  std::string LogPath() const;
  std::string TreeRoot() const;
  std::string TreeFor(const std::string& path) const;
  os::Code OpenLog(const std::string& note);
  std::string NewBackupName();
  os::Code Append(const Record& record);
  os::Code KeepInTree(const std::string& path, const os::Status& st, Keep how);
  os::Code MakeTreeParents(const std::string& kept);
  os::Code CopyIntoTree(const std::string& from, const std::string& kept, const os::Status& st);
  os::Code SaveByCopy(const std::string& path, const os::Status& st);
  os::Code DetachLinkedBackup(const os::Status& st);
  os::Code NoteCreated(const std::string& path);
  bool InsideCreatedDir(const std::string& path) const;
  void Touch(const std::string& path);
  bool Covered(const std::string& path) const;
  os::Code Playback(const std::vector<Record>& records);
  os::Code RestoreTree();
  bool ReadLog(std::vector<Record>& records) const;
  bool TreeIsEmpty() const;
  void RemoveJournalFiles();
  void RetireTree();
  void Stop();

  std::string dir_;
  bool active_ = false;
  os::File log_;
  os::ChangeObserver* previous_ = nullptr;
  std::map<std::string, Coverage> covered_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> linked_;  // (device, inode) -> backup
  std::set<std::string> touchedDirs_;
  std::set<std::string> treeDirs_;  // directories of the tree known to exist
  std::vector<std::string> createdDirs_;  // made by this transaction, without trailing "/"
  std::uint64_t counter_ = 0;
  std::uint64_t backups_ = 0;
  std::uint64_t bytesCopied_ = 0;
  Reaper reaper_;  // deletes what committed transactions kept
};

}  // namespace tav
