// The operating-system seam.
//
// Every system call of the program goes through this file: opens, reads,
// writes, seeks, truncation, syncs, unlink, rename, mkdir, rmdir, file times,
// existence tests, status and directory listings. Errors come back as the
// 16-bit codes the conversions react to (0 success, 2 not found, 3 name too
// long, 5 access denied, 100 short read, 101 short write, 103 not open).
//
// Before any change reaches the file system the seam tells the change
// observer (the rollback journal, when a gate is running) what is about to
// change, so the change can be undone. A file opened for writing is
// reported on its first write or truncation, not at the open: most files are
// opened for reading and writing but only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tav::os {

using Code = std::uint16_t;

inline constexpr Code kOk = 0;
inline constexpr Code kNotFound = 2;
inline constexpr Code kPathNotFound = 3;
inline constexpr Code kAccessDenied = 5;
inline constexpr Code kReadPastEnd = 100;
inline constexpr Code kDiskWriteError = 101;
inline constexpr Code kNotOpen = 103;
inline constexpr Code kOtherError = 1;  // any failure the table does not name

Code CodeFromErrno(int error);

enum class Access : std::uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// An open file. Moves, does not copy; closes itself when destroyed.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // The file's identity and modification time when it was opened.
  std::uint64_t Device() const { return device_; }
  std::uint64_t Inode() const { return inode_; }
  std::int64_t OpenedMtime() const { return openedMtime_; }
  // The size when it was opened (0 for a created file).
  std::int64_t OpenedSize() const { return openedSize_; }

  // Opens an existing regular file. On a read-only file system a
  // read-and-write open falls back to reading only. Anything but a regular
  // file (a directory, a FIFO, a device) is refused with code 5.
  static Code Open(const std::string& path, Access access, File& out);
  // Creates the file or truncates an existing one; read and write. The new
  // file gets `mode` less the creation mask, or with `modeOf` given the
  // permission bits of that existing file (a replacement never widens
  // access); an existing file keeps its own bits.
  static Code Create(const std::string& path, File& out, const std::string& modeOf = {});

  Code Read(void* buffer, std::size_t count, std::size_t& got);          // at the file position
  Code Write(const void* buffer, std::size_t count, std::size_t& put);   // at the file position
  Code PRead(void* buffer, std::size_t count, std::int64_t offset, std::size_t& got);
  Code PWrite(const void* buffer, std::size_t count, std::int64_t offset, std::size_t& put);
  Code Seek(std::int64_t offset);
  Code Tell(std::int64_t& offset) const;
  Code Size(std::int64_t& size) const;
  Code Truncate(std::int64_t length);
  Code Sync();
  Code ModifiedTime(std::int64_t& unixSeconds) const;
  Code Close();

 private:
  Code BeforeWrite();

  int fd_ = -1;
  std::string path_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::int64_t openedMtime_ = 0;
  std::int64_t openedSize_ = 0;
  bool writable_ = false;
  bool reported_ = false;  // the observer has been told of a change to this file
};

// The change observer: told before each change, and may refuse it (a
// non-zero code is returned by the operation without changing anything).
class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  virtual Code BeforeModify(const std::string& path) = 0;   // first write or truncation of an existing file
  virtual Code BeforeCreate(const std::string& path) = 0;   // create or truncate by name
  virtual Code BeforeRename(const std::string& from, const std::string& to) = 0;
  virtual Code BeforeUnlink(const std::string& path) = 0;
  virtual Code BeforeMkdir(const std::string& path) = 0;
  virtual Code BeforeRmdir(const std::string& path) = 0;
  virtual Code BeforeSetTimes(const std::string& path) = 0;
  // May carry out an erase itself (the journal moves the file aside instead
  // of deleting it): true when it did, with the erase's code in `result`.
  virtual bool TakeUnlink(const std::string& path, Code& result) {
    (void)path;
    (void)result;
    return false;
  }
};

// Installs the observer (nullptr: none); returns the previous one.
ChangeObserver* SetChangeObserver(ChangeObserver* observer);

// Changes by name.
Code Unlink(const std::string& path);
Code Rename(const std::string& from, const std::string& to);
Code MakeDir(const std::string& path);
Code RemoveDir(const std::string& path);
// Sets the modification time (the access time becomes now).
Code SetModifiedTime(const std::string& path, std::int64_t unixSeconds);

// Changes that the observer itself makes (the journal's own files): not
// reported, so the journal never journals itself.
namespace unobserved {
Code Unlink(const std::string& path);
Code Rename(const std::string& from, const std::string& to);
Code MakeDir(const std::string& path, unsigned mode);
Code RemoveDir(const std::string& path);
Code Link(const std::string& from, const std::string& to);
Code CreateExclusive(const std::string& path, File& out, unsigned mode);
// Permission bits, owner (where the process may set it) and modification time.
Code SetModes(const std::string& path, unsigned mode, unsigned uid, unsigned gid, std::int64_t mtimeSec,
              std::int64_t mtimeNsec);
Code SyncDir(const std::string& dir);
}  // namespace unobserved

// Deletion of trees nothing uses any more, on worker threads. These calls
// touch nothing the rest of the seam holds (observer, counters, faults,
// created files), so any thread may make them while the program goes on.
struct DirKind {
  std::string name;
  bool isDir = false;
};
namespace detached {
// The entries of `dir` ("." and ".." left out), symbolic links not
// followed, with the kind the directory records for each; a status call is
// made only where it records none.
Code ListNames(const std::string& dir, std::vector<DirKind>& out);
Code Unlink(const std::string& path);
Code RemoveDir(const std::string& path);
}  // namespace detached

// Questions.
struct Status {
  bool exists = false;
  bool isDir = false;
  bool isRegular = false;
  unsigned mode = 0;  // permission bits
  unsigned uid = 0;
  unsigned gid = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;
  std::int64_t size = 0;
  std::int64_t mtimeSec = 0;
  std::int64_t mtimeNsec = 0;
};
Status Stat(const std::string& path);   // follows symbolic links
// Stat of every path, the calls spread over a few threads: one status call
// per path, as many as Stat would make, but the waits for the disk overlap.
void StatEach(const std::vector<std::string>& paths, std::vector<Status>& out);
Status LStat(const std::string& path);  // does not
bool Exists(const std::string& path);   // existence only; an empty name does not exist
Code RealPath(const std::string& path, std::string& resolved);

struct DirEntry {
  std::string name;
  bool isDir = false;
  bool readOnly = false;  // owner-write bit clear
  std::int64_t mtime = 0; // Unix seconds
};
// The entries of `dir` ("." and ".." left out), in the order the file
// system returns them.
Code ListDir(const std::string& dir, std::vector<DirEntry>& out);
// The same entries with only whether each is a directory (following
// symbolic links, as ListDir does). The kind comes from the directory
// itself: a status call is made only for a link or where the file system
// records no kind.
Code ListDirKinds(const std::string& dir, std::vector<DirKind>& out);

void SleepMs(unsigned milliseconds);
Code SyncFileSystem(const std::string& anyPath);

// The first change this run that failed in a way no conversion expects: a
// write, truncation or sync that failed, or any change refused for lack of
// space or by an I/O error. (A missing file, a name that exists, a
// directory that is not empty are ordinary outcomes the steps handle.) The
// driver rolls a gate back when one occurred.
struct Fault {
  Code code = kOk;
  int error = 0;  // errno
  std::string operation;
  std::string path;
};
const Fault* FirstFault();
void ClearFaults();

// Whether this run created (or truncated) `path` through File::Create: a
// ".new" file is swapped in only when this run wrote it, never a stale one
// left by an earlier run.
bool CreatedThisRun(const std::string& path);
void ForgetCreatedFiles();

// Counts of system calls, for the benchmark report.
struct Counters {
  std::uint64_t opens = 0, reads = 0, writes = 0, seeks = 0, stats = 0, syncs = 0, renames = 0, unlinks = 0,
                dirOps = 0, listings = 0;
  std::uint64_t Total() const {
    return opens + reads + writes + seeks + stats + syncs + renames + unlinks + dirOps + listings;
  }
};
Counters& GetCounters();

}  // namespace tav::os
