#include "lib/journal.h"

#include <algorithm>
#include <cstring>

#include "lib/bytes.h"
#include "lib/crc64.h"

namespace tav {
namespace {

constexpr char kMagic[4] = {'T', 'J', 'R', '1'};
constexpr std::size_t kCopyChunk = 1 << 16;

// The journal's own files are never reported to itself.
class Unwatched {
 public:
  Unwatched() : previous_(os::SetChangeObserver(nullptr)) {}
  ~Unwatched() { os::SetChangeObserver(previous_); }
  Unwatched(const Unwatched&) = delete;
  Unwatched& operator=(const Unwatched&) = delete;

 private:
  os::ChangeObserver* previous_;
};

std::string ParentDir(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void PutText(std::string& out, const std::string& text) {
  std::uint8_t len[4];
  PutU32(len, 0, static_cast<std::uint32_t>(text.size()));
  out.append(reinterpret_cast<const char*>(len), 4);
  out += text;
}

template <class T>
void PutInt(std::string& out, T v) {
  std::uint8_t b[sizeof(T)];
  PutLe<T>(b, 0, v);
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

std::string Encode(const Journal::Record& r) {
  std::string payload;
  payload.push_back(static_cast<char>(r.kind));
  PutText(payload, r.path);
  PutText(payload, r.backup);
  PutInt<std::uint32_t>(payload, r.mode);
  PutInt<std::uint32_t>(payload, r.uid);
  PutInt<std::uint32_t>(payload, r.gid);
  PutInt<std::int64_t>(payload, r.mtimeSec);
  PutInt<std::int64_t>(payload, r.mtimeNsec);
  std::string frame;
  PutInt<std::uint32_t>(frame, static_cast<std::uint32_t>(payload.size()));
  frame += payload;
  PutInt<std::uint64_t>(frame, Crc64(payload.data(), static_cast<std::uint32_t>(payload.size()), kCrc64Init));
  return frame;
}

// Reads the fields of one payload; false when it does not hold together.
class Reader {
 public:
  explicit Reader(ConstBytes data) : data_(data) {}
  bool Text(std::string& out) {
    std::uint32_t len = 0;
    if (!Int(len) || data_.size() - at_ < len) return false;
    out.assign(reinterpret_cast<const char*>(data_.data() + at_), len);
    at_ += len;
    return true;
  }
  template <class T>
  bool Int(T& out) {
    if (data_.size() - at_ < sizeof(T)) return false;
    out = GetLe<T>(data_, at_);
    at_ += sizeof(T);
    return true;
  }
  bool Done() const { return at_ == data_.size(); }

 private:
  ConstBytes data_;
  std::size_t at_ = 0;
};

bool Decode(ConstBytes payload, Journal::Record& r) {
  if (payload.empty()) return false;
  const std::uint8_t kind = payload[0];
  if (kind < 1 || kind > 5) return false;
  r.kind = static_cast<Journal::Kind>(kind);
  Reader in(payload.subspan(1));
  return in.Text(r.path) && in.Text(r.backup) && in.Int(r.mode) && in.Int(r.uid) && in.Int(r.gid) &&
         in.Int(r.mtimeSec) && in.Int(r.mtimeNsec) && in.Done();
}

// Copies `from` into the new file `to` with the original's bits, owner and
// time, and forces it to the disk.
os::Code CopyWhole(const std::string& from, const std::string& to, const os::Status& st, std::uint64_t& bytes) {
  os::File in;
  if (const os::Code c = os::File::Open(from, os::Access::Read, in); c != os::kOk) return c;
  os::File out;
  if (const os::Code c = os::unobserved::CreateExclusive(to, out, 0600); c != os::kOk) return c;
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    std::size_t got = 0;
    if (const os::Code c = in.Read(buffer.data(), buffer.size(), got); c != os::kOk) return c;
    if (got == 0) break;
    std::size_t put = 0;
    if (const os::Code c = out.Write(buffer.data(), got, put); c != os::kOk) return c;
    bytes += got;
  }
  if (const os::Code c = out.Sync(); c != os::kOk) return c;
  if (const os::Code c = out.Close(); c != os::kOk) return c;
  return os::unobserved::SetModes(to, st.mode, st.uid, st.gid, st.mtimeSec, st.mtimeNsec);
}

// Removes `path` and, for a directory, everything below it, without
// following symbolic links.
void RemoveTree(const std::string& path) {
  const os::Status st = os::LStat(path);
  if (!st.exists) return;
  if (!st.isDir) {
    os::unobserved::Unlink(path);
    return;
  }
  std::vector<os::DirEntry> entries;
  if (os::ListDir(path, entries) == os::kOk)
    for (const os::DirEntry& e : entries) RemoveTree(path + "/" + e.name);
  os::unobserved::RemoveDir(path);
}

// Makes the directories above `path` that are missing.
std::string WithoutTrailingSlashes(std::string path);

os::Code MakeParents(const std::string& path, unsigned mode) {
  const std::string parent = ParentDir(WithoutTrailingSlashes(path));
  if (parent == "." || parent == "/" || os::LStat(parent).isDir) return os::kOk;
  if (const os::Code c = MakeParents(parent, mode); c != os::kOk) return c;
  const os::Code c = os::unobserved::MakeDir(parent, mode);
  return c == os::kOk || os::LStat(parent).isDir ? os::kOk : c;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Journal::Journal(std::string directory) : dir_(std::move(directory)) {}

Journal::~Journal() { Stop(); }

std::string Journal::LogPath() const { return dir_ + "/log"; }

std::string Journal::TreeRoot() const { return dir_ + "/tree"; }

// Where the original of `path` is kept: "tree/abs" + an absolute path,
// "tree/rel/" + a relative one. A path that climbs with ".." has no place
// there (it is kept by a record instead).
std::string Journal::TreeFor(const std::string& path) const {
  if (path.empty()) return {};
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (path.compare(at, end - at, "..") == 0 && end - at == 2) return {};
    at = end + 1;
  }
  return path[0] == '/' ? TreeRoot() + "/abs" + path : TreeRoot() + "/rel/" + path;
}

std::string Journal::NewBackupName() { return dir_ + "/" + std::to_string(++counter_); }

void Journal::Stop() {
  if (active_) os::SetChangeObserver(previous_);
  active_ = false;
  log_.Close();
  covered_.clear();
  linked_.clear();
  treeDirs_.clear();
  createdDirs_.clear();
}

// ---- transactions -------------------------------------------------------------

os::Code Journal::Begin(const std::string& note) {
  if (active_) return os::kAccessDenied;
  if (const os::Code c = OpenLog(note); c != os::kOk) {
    Unwatched guard;
    log_.Close();
    RemoveJournalFiles();
    return c;
  }
  previous_ = os::SetChangeObserver(this);
  active_ = true;
  return os::kOk;
}

os::Code Journal::OpenLog(const std::string& note) {
  Unwatched guard;
  if (os::LStat(dir_).isDir) {
    RetireTree();  // what an earlier transaction of this run kept, no longer needed
    os::unobserved::Unlink(dir_ + "/copying");
  } else if (const os::Code c = os::unobserved::MakeDir(dir_, 0700); c != os::kOk) {
    return c;
  }
  if (const os::Code c = os::unobserved::CreateExclusive(LogPath(), log_, 0600); c != os::kOk) return c;
  std::size_t put = 0;
  if (const os::Code c = log_.Write(kMagic, sizeof kMagic, put); c != os::kOk) return c;
  Record head;
  head.kind = Kind::Note;
  head.path = note;
  if (const os::Code c = Append(head); c != os::kOk) return c;
  if (const os::Code c = log_.Sync(); c != os::kOk) return c;
  if (const os::Code c = os::unobserved::SyncDir(dir_); c != os::kOk) return c;
  return os::unobserved::SyncDir(ParentDir(dir_));
}

os::Code Journal::SyncChanges() {
  // One sync per file system the transaction touched: the cost follows the
  // bytes written, not the number of files or records.
  touchedDirs_.insert(dir_);
  std::map<std::uint64_t, std::string> devices;
  for (const std::string& d : touchedDirs_) {
    const os::Status st = os::Stat(d);
    if (st.exists) devices.emplace(st.device, d);
  }
  for (const auto& [device, dir] : devices) {
    if (const os::Code c = os::SyncFileSystem(dir); c != os::kOk) return c;
  }
  touchedDirs_.clear();
  return os::kOk;
}

os::Code Journal::Commit() { return Commit(nullptr); }

os::Code Journal::Commit(const std::function<bool()>& storeOutcome) {
  if (!active_) return os::kOk;
  if (const os::Code c = SyncChanges(); c != os::kOk) return c;
  // Still watched: a rollback after a failed store puts its file back too.
  if (storeOutcome && !storeOutcome()) return os::kDiskWriteError;
  Stop();  // no more changes to watch; the log stays until it is deleted below
  Unwatched guard;
  if (const os::Code c = os::unobserved::Unlink(LogPath()); c != os::kOk) return c;
  if (const os::Code c = os::unobserved::SyncDir(dir_); c != os::kOk) return c;  // the commit is durable
  RetireTree();
  return os::kOk;
}

// The kept originals of a finished transaction are moved out of the way
// and deleted on the reaper's threads while the run goes on.
void Journal::RetireTree() {
  if (!os::LStat(TreeRoot()).exists) return;
  const std::string retired = dir_ + "/done." + std::to_string(++counter_);
  if (os::unobserved::Rename(TreeRoot(), retired) == os::kOk) reaper_.Remove(retired);
}

void Journal::Finish() {
  Unwatched guard;
  if (active_ || os::LStat(LogPath()).exists) return;  // a transaction still to undo stays on disk
  RemoveJournalFiles();
}

os::Code Journal::Rollback() {
  if (!active_) return os::kOk;
  std::vector<Record> records;
  {
    Unwatched guard;
    ReadLog(records);
  }
  Stop();
  Unwatched guard;
  if (const os::Code c = Playback(records); c != os::kOk) return c;
  os::unobserved::Unlink(LogPath());
  os::unobserved::SyncDir(dir_);
  RetireTree();
  touchedDirs_.clear();
  return os::kOk;
}

Journal::Recovery Journal::Recover(CompletedTest completed) {
  Unwatched guard;
  if (!os::LStat(dir_).isDir) return Recovery::Nothing;
  std::vector<Record> records;
  if (!ReadLog(records)) {  // no log: the last transaction committed
    RemoveJournalFiles();
    return Recovery::Nothing;
  }
  const bool changedNothing = std::all_of(records.begin(), records.end(),
                                          [](const Record& r) { return r.kind == Kind::Note; });
  if (changedNothing && TreeIsEmpty()) {
    RemoveJournalFiles();
    return Recovery::Nothing;
  }
  // Interrupted after its outcome was stored, the transaction is complete:
  // every change it made was durable before that.
  if (completed != nullptr && !records.empty() && records.front().kind == Kind::Note &&
      completed(records.front().path)) {
    os::unobserved::Unlink(LogPath());
    os::unobserved::SyncDir(dir_);
    RemoveJournalFiles();
    return Recovery::Completed;
  }
  if (Playback(records) != os::kOk) return Recovery::Failed;
  if (os::unobserved::Unlink(LogPath()) != os::kOk) return Recovery::Failed;
  os::unobserved::SyncDir(dir_);
  RemoveJournalFiles();
  return Recovery::RolledBack;
}

// ---- the log ------------------------------------------------------------------

os::Code Journal::Append(const Record& record) {
  const std::string frame = Encode(record);
  std::size_t put = 0;
  return log_.Write(frame.data(), frame.size(), put);
}

bool Journal::ReadLog(std::vector<Record>& records) const {
  records.clear();
  os::File in;
  if (os::File::Open(LogPath(), os::Access::Read, in) != os::kOk) return false;
  std::int64_t size = 0;
  in.Size(size);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  std::size_t got = 0;
  in.Read(data.data(), data.size(), got);
  data.resize(got);
  if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return true;
  // Records follow the magic; a torn last record (power lost while it was
  // written) is not part of the log, and its change was never made.
  std::size_t at = sizeof kMagic;
  while (data.size() - at >= 4) {
    const std::uint32_t len = GetU32(data, at);
    if (data.size() - at - 4 < std::size_t{len} + 8) break;
    const ConstBytes payload(data.data() + at + 4, len);
    if (Crc64(payload.data(), len, kCrc64Init) != GetU64(data, at + 4 + len)) break;
    Record r;
    if (!Decode(payload, r)) break;
    records.push_back(std::move(r));
    at += 4 + std::size_t{len} + 8;
  }
  return true;
}

void Journal::RemoveJournalFiles() {
  reaper_.Wait();
  if (!os::LStat(dir_).isDir) {
    RemoveTree(dir_);
    return;
  }
  reaper_.Remove(dir_);
  reaper_.Wait();
}

// Whether the tree keeps no original (the trash holds none).
bool Journal::TreeIsEmpty() const {
  for (const char* part : {"/rel", "/abs"}) {
    std::vector<os::DirEntry> entries;
    if (os::ListDir(TreeRoot() + part, entries) == os::kOk && !entries.empty()) return false;
  }
  return true;
}

// ---- playback -------------------------------------------------------------------

namespace {

// Puts the kept original back under its name. Each action checks what is
// there first, so playing a log twice gives the same result.
os::Code RestoreSaved(const Journal::Record& r) {
  if (!os::LStat(r.backup).exists) return os::kOk;  // restored by an earlier playback
  const os::Status there = os::LStat(r.path);
  if (there.isDir) os::unobserved::RemoveDir(r.path);
  if (os::unobserved::Rename(r.backup, r.path) == os::kOk) return os::kOk;
  // Another file system: copy back through a work name, then drop the backup.
  const os::Status st = os::Stat(r.backup);
  const std::string work = r.path + ".tavrin-restore";
  os::unobserved::Unlink(work);
  std::uint64_t bytes = 0;
  if (const os::Code c = CopyWhole(r.backup, work, st, bytes); c != os::kOk) return c;
  if (const os::Code c = os::unobserved::Rename(work, r.path); c != os::kOk) return c;
  return os::unobserved::Unlink(r.backup);
}

os::Code Undo(const Journal::Record& r) {
  switch (r.kind) {
    case Journal::Kind::Created: {
      const os::Status st = os::LStat(r.path);
      if (!st.exists) return os::kOk;
      if (st.isDir) {
        RemoveTree(r.path);  // the gate made it: all it holds was made by the gate too
        return os::kOk;
      }
      return os::unobserved::Unlink(r.path);
    }
    case Journal::Kind::Saved:
      return RestoreSaved(r);
    case Journal::Kind::RemovedDir:
      if (!os::LStat(r.path).isDir) {
        if (const os::Code c = MakeParents(r.path, 0777); c != os::kOk) return c;
        if (const os::Code c = os::unobserved::MakeDir(r.path, r.mode); c != os::kOk && !os::LStat(r.path).isDir)
          return c;
      }
      return os::unobserved::SetModes(r.path, r.mode, r.uid, r.gid, r.mtimeSec, r.mtimeNsec);
    case Journal::Kind::Times:
      if (!os::LStat(r.path).exists) return os::kOk;
      return os::unobserved::SetModes(r.path, r.mode, r.uid, r.gid, r.mtimeSec, r.mtimeNsec);
    case Journal::Kind::Note:
      return os::kOk;
  }
  return os::kOk;
}

}  // namespace

os::Code Journal::Playback(const std::vector<Record>& records) {
  os::Code first = os::kOk;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->kind == Kind::Note) continue;
    const os::Code c = Undo(*it);
    if (c != os::kOk && first == os::kOk) first = c;
    touchedDirs_.insert(ParentDir(it->path));
  }
  if (first != os::kOk) return first;
  if (const os::Code c = RestoreTree(); c != os::kOk) return c;
  return SyncChanges();
}

// Puts every original kept in the shadow tree back at its path, over
// whatever the gate left there.
os::Code Journal::RestoreTree() {
  os::Code first = os::kOk;
  const auto restoreBelow = [&](auto&& self, const std::string& kept, const std::string& target) -> void {
    const os::Status st = os::LStat(kept);
    if (!st.exists) return;
    if (st.isDir) {
      std::vector<os::DirEntry> entries;
      if (os::ListDir(kept, entries) != os::kOk) return;
      for (const os::DirEntry& e : entries)
        self(self, kept + "/" + e.name, target.empty() ? e.name : (target == "/" ? "/" : target + "/") + e.name);
      return;
    }
    touchedDirs_.insert(ParentDir(target));
    if (MakeParents(target, 0777) != os::kOk && first == os::kOk) first = os::kAccessDenied;
    Record r;
    r.kind = Kind::Saved;
    r.path = target;
    r.backup = kept;
    if (const os::Code c = RestoreSaved(r); c != os::kOk && first == os::kOk) first = c;
  };
  restoreBelow(restoreBelow, TreeRoot() + "/rel", "");
  restoreBelow(restoreBelow, TreeRoot() + "/abs", "/");
  return first;
}

// ---- what the seam reports ------------------------------------------------------

void Journal::Touch(const std::string& path) { touchedDirs_.insert(ParentDir(path)); }

bool Journal::Covered(const std::string& path) const {
  const auto it = covered_.find(path);
  return it != covered_.end() && it->second == Coverage::Full;
}

bool Journal::InsideCreatedDir(const std::string& path) const {
  const std::string p = WithoutTrailingSlashes(path);
  for (const std::string& d : createdDirs_)
    if (p.size() > d.size() && p.compare(0, d.size(), d) == 0 && (p[d.size()] == '/' || d == "/")) return true;
  return false;
}

os::Code Journal::NoteCreated(const std::string& path) {
  Record r;
  r.kind = Kind::Created;
  r.path = path;
  if (const os::Code c = Append(r); c != os::kOk) return c;
  covered_[path] = Coverage::Full;
  return os::kOk;
}

// Keeps the original of `path` in the shadow tree: moved there (an erase),
// linked there (a rename, which leaves the inode alone), or copied there
// and forced to the disk (a change in place). Another file system, or a
// path the tree has no place for, falls back to a copy kept by a record.
os::Code Journal::KeepInTree(const std::string& path, const os::Status& st, Keep how) {
  const std::string kept = TreeFor(path);
  if (kept.empty()) return SaveByCopy(path, st);
  covered_[path] = Coverage::Full;
  if (os::LStat(kept).exists) return os::kOk;  // the same file under another name, kept already
  if (const os::Code c = MakeTreeParents(kept); c != os::kOk) return c;
  if (how == Keep::Move && os::unobserved::Rename(path, kept) == os::kOk) return os::kOk;
  if (how == Keep::Link && os::unobserved::Link(path, kept) == os::kOk) {
    linked_[{st.device, st.inode}] = kept;
    return os::kOk;
  }
  ++backups_;
  return CopyIntoTree(path, kept, st);
}

// The directories above a place in the tree. The tree belongs to this
// transaction alone and loses no directory while it runs, so one made or
// found once need not be looked at again.
os::Code Journal::MakeTreeParents(const std::string& kept) {
  const std::string parent = ParentDir(kept);
  if (treeDirs_.count(parent) != 0) return os::kOk;
  if (const os::Code c = MakeParents(kept, 0700); c != os::kOk) return c;
  treeDirs_.insert(parent);
  return os::kOk;
}

// A copy enters the tree whole or not at all: it is written under a work
// name outside the tree and renamed into place once it is on the disk.
os::Code Journal::CopyIntoTree(const std::string& from, const std::string& kept, const os::Status& st) {
  const std::string work = dir_ + "/copying";
  os::unobserved::Unlink(work);
  if (const os::Code c = CopyWhole(from, work, st, bytesCopied_); c != os::kOk) return c;
  return os::unobserved::Rename(work, kept);
}

os::Code Journal::SaveByCopy(const std::string& path, const os::Status& st) {
  const std::string backup = NewBackupName();
  if (const os::Code c = CopyWhole(path, backup, st, bytesCopied_); c != os::kOk) return c;
  Record r{Kind::Saved, path, backup, st.mode, st.uid, st.gid, st.mtimeSec, st.mtimeNsec};
  if (const os::Code c = Append(r); c != os::kOk) return c;
  covered_[path] = Coverage::Full;
  ++backups_;
  return log_.Sync();
}

// A file about to change in place may be the very inode a hard link in the
// tree keeps (a file renamed, then written under its new name): give that
// backup its own copy first, while it still holds the original bytes.
os::Code Journal::DetachLinkedBackup(const os::Status& st) {
  const auto it = linked_.find({st.device, st.inode});
  if (it == linked_.end()) return os::kOk;
  const std::string backup = it->second;
  if (const os::Code c = CopyIntoTree(backup, backup, st); c != os::kOk) return c;
  linked_.erase(it);
  return os::kOk;
}

os::Code Journal::BeforeModify(const std::string& path) {
  Unwatched guard;
  Touch(path);
  if (linked_.empty() && InsideCreatedDir(path)) return os::kOk;
  const os::Status st = os::Stat(path);
  if (!st.exists) return os::kOk;
  if (const os::Code c = DetachLinkedBackup(st); c != os::kOk) return c;
  if (Covered(path) || InsideCreatedDir(path)) return os::kOk;
  return KeepInTree(path, st, Keep::Copy);
}

os::Code Journal::BeforeCreate(const std::string& path) {
  Unwatched guard;
  Touch(path);
  if (linked_.empty() && InsideCreatedDir(path)) return os::kOk;  // made by the gate, undone with its directory
  const os::Status st = os::Stat(path);
  if (st.exists && st.isRegular) {
    if (const os::Code c = DetachLinkedBackup(st); c != os::kOk) return c;
  }
  if (Covered(path) || InsideCreatedDir(path)) return os::kOk;
  if (st.exists && st.isRegular) return KeepInTree(path, st, Keep::Copy);  // truncation changes the inode itself
  if (st.exists) return os::kOk;  // not a file: the create fails and changes nothing
  return NoteCreated(path);
}

os::Code Journal::BeforeRename(const std::string& from, const std::string& to) {
  Unwatched guard;
  Touch(from);
  Touch(to);
  if (!Covered(from) && !InsideCreatedDir(from)) {
    const os::Status st = os::LStat(from);
    if (st.isDir) return os::kAccessDenied;  // the program never renames directories
    if (st.exists) {
      if (const os::Code c = KeepInTree(from, st, Keep::Link); c != os::kOk) return c;
    }
  }
  if (!Covered(to) && !InsideCreatedDir(to)) {
    const os::Status st = os::LStat(to);
    if (!st.exists) return NoteCreated(to);
    if (!st.isDir) return KeepInTree(to, st, Keep::Link);
  }
  return os::kOk;
}

bool Journal::TakeUnlink(const std::string& path, os::Code& result) {
  Unwatched guard;
  Touch(path);
  const os::Status st = os::LStat(path);
  if (!st.exists || st.isDir) return false;
  if (Covered(path) || InsideCreatedDir(path)) {
    // Nothing to keep: the file goes to the trash in the tree, which no
    // playback restores; it is deleted with the tree once the transaction
    // has ended, so the gate does not wait for its blocks to be freed.
    const std::string trash = TreeRoot() + "/trash/" + std::to_string(++counter_);
    if (MakeTreeParents(trash) != os::kOk || os::unobserved::Rename(path, trash) != os::kOk) return false;
    result = os::kOk;
    return true;
  }
  if (covered_.count(path) != 0 || TreeFor(path).empty()) return false;
  const std::string kept = TreeFor(path);
  if (os::LStat(kept).exists) return false;  // kept already under another name: erase for real
  if (MakeTreeParents(kept) != os::kOk) return false;
  // The erase is the move into the tree: the file is always in one place.
  // When the move fails (another file system), the erase itself runs.
  if (os::unobserved::Rename(path, kept) != os::kOk) return false;
  covered_[path] = Coverage::Full;
  result = os::kOk;
  return true;
}

os::Code Journal::BeforeUnlink(const std::string& path) {
  // Reached when the erase was not taken over: a path covered already, or
  // one the tree cannot hold (another file system, a time-only record).
  Unwatched guard;
  Touch(path);
  if (Covered(path) || InsideCreatedDir(path)) return os::kOk;
  const os::Status st = os::LStat(path);
  if (!st.exists || st.isDir) return os::kOk;
  return SaveByCopy(path, st);
}

os::Code Journal::BeforeMkdir(const std::string& path) {
  Unwatched guard;
  Touch(path);
  if (Covered(path) || os::LStat(path).exists) return os::kOk;
  const bool inside = InsideCreatedDir(path);
  createdDirs_.push_back(WithoutTrailingSlashes(path));
  return inside ? os::kOk : NoteCreated(path);
}

os::Code Journal::BeforeRmdir(const std::string& path) {
  Unwatched guard;
  Touch(path);
  if (Covered(path) || InsideCreatedDir(path)) return os::kOk;
  const os::Status st = os::LStat(path);
  if (!st.isDir) return os::kOk;
  Record r{Kind::RemovedDir, path, {}, st.mode, st.uid, st.gid, st.mtimeSec, st.mtimeNsec};
  if (const os::Code c = Append(r); c != os::kOk) return c;
  covered_[path] = Coverage::Full;
  return os::kOk;
}

os::Code Journal::BeforeSetTimes(const std::string& path) {
  Unwatched guard;
  Touch(path);
  if (linked_.empty() && InsideCreatedDir(path)) return os::kOk;
  const os::Status st = os::Stat(path);
  if (!st.exists) return os::kOk;
  if (const os::Code c = DetachLinkedBackup(st); c != os::kOk) return c;
  if (covered_.count(path) != 0 || InsideCreatedDir(path)) return os::kOk;
  Record r{Kind::Times, path, {}, st.mode, st.uid, st.gid, st.mtimeSec, st.mtimeNsec};
  if (const os::Code c = Append(r); c != os::kOk) return c;
  covered_[path] = Coverage::TimesOnly;
  return os::kOk;
}

}  // namespace tav
