// POSIX implementation of the operating-system seam.
#include "lib/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "lib/workers.h"

namespace tav::os {
namespace {

ChangeObserver* g_observer = nullptr;
Counters g_counters;
std::set<std::string> g_created;

Code Errno() { return CodeFromErrno(errno); }

// A name holding a zero byte names no file. The system would take it only
// up to that byte, so two different names ("a\0.new" and "a\0.dat", as a
// damaged counted string gives them) would meet on one file and a create
// would truncate the file being read. Such a name is refused as the
// invalid name it is, whatever the operation.
bool Unnameable(const std::string& path) { return path.find('\0') != std::string::npos; }

Fault g_fault;
bool g_faulted = false;

bool IsHardError(int error) {
  return error == EIO || error == ENOSPC || error == EDQUOT || error == EFBIG || error == ENOMEM;
}

void NoteFault(int error, const char* operation, const std::string& path) {
  if (g_faulted) return;
  g_faulted = true;
  g_fault = Fault{CodeFromErrno(error), error, operation, path};
}

// The code of a failed change by name; hard errors are also faults.
Code ChangeFailed(const char* operation, const std::string& path) {
  const int error = errno;
  if (IsHardError(error)) NoteFault(error, operation, path);
  return CodeFromErrno(error);
}

// The observer could not keep what undoes a change (the journal's own
// write failed): the change is refused, and that is a fault.
Code Refused(Code c, const std::string& path) {
  NoteFault(errno != 0 ? errno : EIO, "keep the original of", path);
  return c;
}

// The code of a failed write, truncation or sync: always a fault.
Code WriteFailed(const char* operation, const std::string& path) {
  const int error = errno;
  NoteFault(error, operation, path);
  return CodeFromErrno(error);
}


}  // namespace

Counters& GetCounters() { return g_counters; }

const Fault* FirstFault() { return g_faulted ? &g_fault : nullptr; }
void ClearFaults() {
  g_faulted = false;
  g_fault = Fault{};
}

bool CreatedThisRun(const std::string& path) { return g_created.count(path) != 0; }
void ForgetCreatedFiles() { g_created.clear(); }

Code CodeFromErrno(int error) {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
      return kNotFound;
    case ENAMETOOLONG:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EBADF:
      return kNotOpen;
    default:
      return kOtherError;
  }
}

ChangeObserver* SetChangeObserver(ChangeObserver* observer) { return std::exchange(g_observer, observer); }

// ---- File -----------------------------------------------------------------

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      openedMtime_(other.openedMtime_),
      openedSize_(other.openedSize_),
      writable_(other.writable_),
      reported_(other.reported_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
    openedMtime_ = other.openedMtime_;
    openedSize_ = other.openedSize_;
    writable_ = other.writable_;
    reported_ = other.reported_;
  }
  return *this;
}

File::~File() { Close(); }

namespace {

// Opens without blocking on a FIFO and refuses anything but a regular file.
int OpenRegular(const std::string& path, int flags, mode_t mode, int& error, struct stat& st) {
  ++g_counters.opens;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = EISDIR;
    return -1;
  }
  // O_NONBLOCK changes nothing for a regular file, so it may stay set.
  return fd;
}

}  // namespace

Code File::Open(const std::string& path, Access access, File& out) {
  out.Close();
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  int error = 0;
  struct stat st {};
  int fd = OpenRegular(path, flags, 0, error, st);
  if (fd < 0 && error == EROFS && access == Access::ReadWrite) {
    flags = O_RDONLY;
    fd = OpenRegular(path, flags, 0, error, st);
  }
  if (fd < 0) return CodeFromErrno(error);
  out.fd_ = fd;
  out.device_ = st.st_dev;
  out.inode_ = st.st_ino;
  out.openedMtime_ = st.st_mtim.tv_sec;
  out.openedSize_ = st.st_size;
  out.path_ = path;
  out.writable_ = flags != O_RDONLY;
  out.reported_ = false;
  return kOk;
}

Code File::Create(const std::string& path, File& out, const std::string& modeOf) {
  out.Close();
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  mode_t mode = 0666;
  bool keepMode = false;  // the bits of an existing file named by modeOf, umask or not
  if (!modeOf.empty()) {
    const Status like = Stat(modeOf);
    if (like.exists) {
      mode = static_cast<mode_t>(like.mode);
      keepMode = true;
    }
  }
  if (g_observer != nullptr) {
    if (const Code c = g_observer->BeforeCreate(path); c != kOk) return Refused(c, path);
  }
  int error = 0;
  struct stat st {};
  const int fd = OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, mode, error, st);
  if (fd < 0) {
    if (IsHardError(error)) NoteFault(error, "create", path);
    return CodeFromErrno(error);
  }
  if (keepMode) ::fchmod(fd, mode);  // also when the file already existed
  g_created.insert(path);
  out.fd_ = fd;
  out.device_ = st.st_dev;
  out.inode_ = st.st_ino;
  out.openedMtime_ = st.st_mtim.tv_sec;
  out.openedSize_ = st.st_size;
  out.path_ = path;
  out.writable_ = true;
  out.reported_ = true;  // a created file is new content as a whole
  return kOk;
}

Code File::BeforeWrite() {
  if (fd_ < 0) return kNotOpen;
  if (!reported_ && g_observer != nullptr) {
    if (const Code c = g_observer->BeforeModify(path_); c != kOk) return Refused(c, path_);
  }
  reported_ = true;
  return kOk;
}

namespace {

// Reads until `count` bytes or the end of the file; `once(done)` makes one
// system call for the bytes from `done` on.
template <class Once>
Code ReadAll(std::size_t count, std::size_t& got, Once once) {
  got = 0;
  while (got < count) {
    ++g_counters.reads;
    const ssize_t n = once(got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kOk;
}

// Writes all `count` bytes; a write that makes no progress is a full disk.
template <class Once>
Code WriteAll(std::size_t count, std::size_t& put, const std::string& path, Once once) {
  put = 0;
  while (put < count) {
    ++g_counters.writes;
    const ssize_t n = once(put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WriteFailed("write", path);
    }
    if (n == 0) {
      errno = ENOSPC;
      return WriteFailed("write", path);
    }
    put += static_cast<std::size_t>(n);
  }
  return kOk;
}

}  // namespace

Code File::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return kNotOpen;
  auto* p = static_cast<char*>(buffer);
  return ReadAll(count, got, [&](std::size_t done) { return ::read(fd_, p + done, count - done); });
}

Code File::Write(const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  if (const Code c = BeforeWrite(); c != kOk) return c;
  const auto* p = static_cast<const char*>(buffer);
  return WriteAll(count, put, path_, [&](std::size_t done) { return ::write(fd_, p + done, count - done); });
}

Code File::PRead(void* buffer, std::size_t count, std::int64_t offset, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return kNotOpen;
  auto* p = static_cast<char*>(buffer);
  return ReadAll(count, got, [&](std::size_t done) {
    return ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
  });
}

Code File::PWrite(const void* buffer, std::size_t count, std::int64_t offset, std::size_t& put) {
  put = 0;
  if (const Code c = BeforeWrite(); c != kOk) return c;
  const auto* p = static_cast<const char*>(buffer);
  return WriteAll(count, put, path_, [&](std::size_t done) {
    return ::pwrite(fd_, p + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
  });
}

Code File::Seek(std::int64_t offset) {
  if (fd_ < 0) return kNotOpen;
  ++g_counters.seeks;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? Errno() : kOk;
}

Code File::Tell(std::int64_t& offset) const {
  offset = 0;
  if (fd_ < 0) return kNotOpen;
  ++g_counters.seeks;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return Errno();
  offset = at;
  return kOk;
}

Code File::Size(std::int64_t& size) const {
  size = 0;
  if (fd_ < 0) return kNotOpen;
  ++g_counters.stats;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Errno();
  size = st.st_size;
  return kOk;
}

Code File::Truncate(std::int64_t length) {
  if (const Code c = BeforeWrite(); c != kOk) return c;
  ++g_counters.writes;
  return ::ftruncate(fd_, static_cast<off_t>(length)) != 0 ? WriteFailed("truncate", path_) : kOk;
}

Code File::Sync() {
  if (fd_ < 0) return kNotOpen;
  ++g_counters.syncs;
  return ::fsync(fd_) != 0 ? WriteFailed("sync", path_) : kOk;
}

Code File::ModifiedTime(std::int64_t& unixSeconds) const {
  unixSeconds = 0;
  if (fd_ < 0) return kNotOpen;
  ++g_counters.stats;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Errno();
  unixSeconds = st.st_mtim.tv_sec;
  return kOk;
}

Code File::Close() {
  if (fd_ < 0) return kOk;
  const int rc = ::close(std::exchange(fd_, -1));
  if (rc == 0 || errno == EINTR) return kOk;
  return writable_ && reported_ ? WriteFailed("close", path_) : Errno();
}

// ---- changes by name -------------------------------------------------------

Code Unlink(const std::string& path) {
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  if (g_observer != nullptr) {
    // The observer looks at the name itself; nothing there, nothing to undo.
    Code taken = kOk;
    errno = 0;
    if (g_observer->TakeUnlink(path, taken)) return taken == kOk ? taken : ChangeFailed("erase", path);
    if (const Code c = g_observer->BeforeUnlink(path); c != kOk) return Refused(c, path);
  }
  const Code c = unobserved::Unlink(path);
  return c == kOk ? c : ChangeFailed("erase", path);
}

Code Rename(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return kNotFound;
  if (Unnameable(from) || Unnameable(to)) return kOtherError;
  if (g_observer != nullptr && LStat(from).exists) {
    if (const Code c = g_observer->BeforeRename(from, to); c != kOk) return Refused(c, from);
  }
  const Code c = unobserved::Rename(from, to);
  if (c != kOk) return ChangeFailed("rename", from);
  g_created.insert(to);  // renamed into place by this run
  return c;
}

Code MakeDir(const std::string& path) {
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  if (g_observer != nullptr && !LStat(path).exists) {
    if (const Code c = g_observer->BeforeMkdir(path); c != kOk) return Refused(c, path);
  }
  const Code c = unobserved::MakeDir(path, 0777);
  return c == kOk ? c : ChangeFailed("create the directory", path);
}

Code RemoveDir(const std::string& path) {
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  if (g_observer != nullptr && LStat(path).isDir) {
    if (const Code c = g_observer->BeforeRmdir(path); c != kOk) return Refused(c, path);
  }
  const Code c = unobserved::RemoveDir(path);
  return c == kOk ? c : ChangeFailed("remove the directory", path);
}

Code SetModifiedTime(const std::string& path, std::int64_t unixSeconds) {
  if (path.empty()) return kNotFound;
  if (Unnameable(path)) return kOtherError;
  if (g_observer != nullptr) {
    if (const Code c = g_observer->BeforeSetTimes(path); c != kOk) return Refused(c, path);
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[1].tv_nsec = 0;
  ++g_counters.stats;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0 ? ChangeFailed("set the time of", path) : kOk;
}

namespace unobserved {

Code Unlink(const std::string& path) {
  ++g_counters.unlinks;
  return ::unlink(path.c_str()) != 0 ? Errno() : kOk;
}

Code Rename(const std::string& from, const std::string& to) {
  ++g_counters.renames;
  return ::rename(from.c_str(), to.c_str()) != 0 ? Errno() : kOk;
}

Code MakeDir(const std::string& path, unsigned mode) {
  ++g_counters.dirOps;
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 ? Errno() : kOk;
}

Code RemoveDir(const std::string& path) {
  ++g_counters.dirOps;
  return ::rmdir(path.c_str()) != 0 ? Errno() : kOk;
}

Code Link(const std::string& from, const std::string& to) {
  ++g_counters.dirOps;
  return ::link(from.c_str(), to.c_str()) != 0 ? Errno() : kOk;
}

Code CreateExclusive(const std::string& path, File& out, unsigned mode) {
  // Reaches into File the same way Create does, without telling the observer.
  out.Close();
  ++g_counters.opens;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return Errno();
  ::close(fd);
  const Code c = File::Open(path, Access::ReadWrite, out);
  return c;
}

Code SetModes(const std::string& path, unsigned mode, unsigned uid, unsigned gid, std::int64_t mtimeSec,
              std::int64_t mtimeNsec) {
  ++g_counters.stats;
  if (::geteuid() == 0) ::lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) return Errno();
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtimeSec);
  times[1].tv_nsec = static_cast<long>(mtimeNsec);
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0 ? Errno() : kOk;
}

Code SyncDir(const std::string& dir) {
  ++g_counters.syncs;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  const int rc = ::fsync(fd);
  ::close(fd);
  return rc != 0 ? Errno() : kOk;
}

}  // namespace unobserved

// ---- questions --------------------------------------------------------------

namespace {

Status FromStat(const struct stat& st) {
  Status s;
  s.exists = true;
  s.isDir = S_ISDIR(st.st_mode);
  s.isRegular = S_ISREG(st.st_mode);
  s.mode = st.st_mode & 07777;
  s.uid = st.st_uid;
  s.gid = st.st_gid;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.links = st.st_nlink;
  s.size = st.st_size;
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}

}  // namespace

namespace {

// The status of `name` in the directory open as `dirFd` (AT_FDCWD: `name`
// is the whole path), following symbolic links.
Status StatAt(int dirFd, const char* name) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, 0) != 0) return {};
  return FromStat(st);
}

}  // namespace

Status Stat(const std::string& path) {
  ++g_counters.stats;
  if (path.empty() || Unnameable(path)) return {};
  return StatAt(AT_FDCWD, path.c_str());
}

void StatEach(const std::vector<std::string>& paths, std::vector<Status>& out) {
  constexpr std::size_t kMaxOpenDirs = 64;
  out.assign(paths.size(), Status{});
  g_counters.stats += paths.size();
  // Paths of one directory usually come together (the listed files of a
  // base): the directory is looked up once and each file relative to it,
  // so each status call resolves one name instead of the whole path.
  // A path is stated whole when its directory is not open: it has none, it
  // ends in "/", or the directory could not be opened.
  struct Lookup {
    int dirFd = AT_FDCWD;
    std::size_t nameAt = 0;  // where the name after the directory starts
  };
  std::vector<Lookup> lookups(paths.size());
  std::vector<int> opened;
  std::string lastDir;
  int lastFd = AT_FDCWD;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& p = paths[i];
    const std::size_t slash = p.rfind('/');
    if (Unnameable(p) || slash == std::string::npos || slash + 1 == p.size()) continue;
    if (lastFd == AT_FDCWD || p.compare(0, slash, lastDir) != 0) {
      if (opened.size() == kMaxOpenDirs) continue;
      lastDir = p.substr(0, slash);
      ++g_counters.opens;
      lastFd = ::open(slash == 0 ? "/" : lastDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (lastFd >= 0) opened.push_back(lastFd);
      else lastFd = AT_FDCWD;
    }
    lookups[i] = Lookup{lastFd, lastFd == AT_FDCWD ? 0 : slash + 1};
  }
  ParallelFor(paths.size(), [&](std::size_t i) {
    const std::string& p = paths[i];
    if (p.empty() || Unnameable(p)) return;
    out[i] = StatAt(lookups[i].dirFd, p.c_str() + lookups[i].nameAt);
  });
  for (int fd : opened) ::close(fd);
}

Status LStat(const std::string& path) {
  struct stat st {};
  ++g_counters.stats;
  if (path.empty() || Unnameable(path) || ::lstat(path.c_str(), &st) != 0) return {};
  return FromStat(st);
}

bool Exists(const std::string& path) {
  if (path.empty() || Unnameable(path)) return false;
  ++g_counters.stats;
  return ::access(path.c_str(), F_OK) == 0;
}

Code RealPath(const std::string& path, std::string& resolved) {
  resolved.clear();
  if (Unnameable(path)) return kOtherError;
  char buffer[PATH_MAX];
  if (::realpath(path.empty() ? "." : path.c_str(), buffer) == nullptr) return Errno();
  resolved = buffer;
  return kOk;
}

Code ListDir(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  if (Unnameable(dir)) return kOtherError;
  ++g_counters.listings;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return Errno();
  const int dfd = ::dirfd(d);
  while (const struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    ++g_counters.stats;
    if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // vanished, or a dangling link
    out.push_back(DirEntry{name, S_ISDIR(st.st_mode), (st.st_mode & S_IWUSR) == 0,
                           static_cast<std::int64_t>(st.st_mtim.tv_sec)});
  }
  ::closedir(d);
  return kOk;
}

namespace {

// Lists `dir` with each entry's kind, from the directory where it records
// one; otherwise (and for a link, when `follow`) from a status call. An
// entry that vanished, or a dangling link followed, is left out. `stats`
// counts the status calls made.
Code ListKinds(const std::string& dir, bool follow, std::vector<DirKind>& out, std::uint64_t& stats) {
  out.clear();
  if (Unnameable(dir)) return kOtherError;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return Errno();
  const int dfd = ::dirfd(d);
  while (const struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const bool known = e->d_type != DT_UNKNOWN && !(follow && e->d_type == DT_LNK);
    bool isDir = e->d_type == DT_DIR;
    if (!known) {
      struct stat st {};
      ++stats;
      if (::fstatat(dfd, e->d_name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) continue;
      isDir = S_ISDIR(st.st_mode);
    }
    out.push_back(DirKind{e->d_name, isDir});
  }
  ::closedir(d);
  return kOk;
}

}  // namespace

Code ListDirKinds(const std::string& dir, std::vector<DirKind>& out) {
  ++g_counters.listings;
  return ListKinds(dir, true, out, g_counters.stats);
}

namespace detached {

Code ListNames(const std::string& dir, std::vector<DirKind>& out) {
  std::uint64_t uncounted = 0;
  return ListKinds(dir, false, out, uncounted);
}

// unlinkat rather than unlink and rmdir: these deletions are of what a
// committed transaction left, outside every gate, and the crash tests'
// fault injection (which counts unlink and rmdir) must not see them.
Code Unlink(const std::string& path) {
  if (Unnameable(path)) return kOtherError;
  return ::unlinkat(AT_FDCWD, path.c_str(), 0) != 0 ? Errno() : kOk;
}

Code RemoveDir(const std::string& path) {
  if (Unnameable(path)) return kOtherError;
  return ::unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR) != 0 ? Errno() : kOk;
}

}  // namespace detached

void SleepMs(unsigned milliseconds) {
  struct timespec t {};
  t.tv_sec = milliseconds / 1000;
  t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

Code SyncFileSystem(const std::string& anyPath) {
  ++g_counters.syncs;
  // Only a directory is opened for the sync: opening a FIFO found under the
  // name would wait for a writer for ever, and opening a device could act
  // on it. Anything else is synced through the directory that holds it.
  std::string path = anyPath.empty() ? "." : anyPath;
  if (Unnameable(path)) return kOtherError;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOTDIR) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return Errno();
  const int rc = ::syncfs(fd);
  ::close(fd);
  return rc != 0 ? Errno() : kOk;
}

}  // namespace tav::os
