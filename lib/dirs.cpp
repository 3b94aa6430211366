/*
 * Lists directories, looks up single entries, and creates, empties and removes directories on top
 * of the os layer. Entries from a listing or a status call get their attributes from AttributesOf
 * and are filtered by Passes, so both routes apply the same mask rule. File dates go through the
 * packed local DOS form before they become second counts.
 */
#include "lib/dirs.h"

#include "lib/dates.h"
#include "lib/fileops.h"
#include "lib/os.h"
#include "lib/strings.h"

namespace tav {
namespace {

// The hidden test looks at the first character, so the name must come without its path.
std::uint8_t AttributesOf(const std::string& name, bool isDir, bool readOnly) {
  std::uint8_t a = 0;
  if (isDir) a |= kAttrDirectory;
  if (readOnly) a |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') a |= kAttrHidden;
  return a;
}

// A read-only file (1) fails mask 32 because bit 1 is not in it; a plain file has attributes 0 and
// passes any mask.
bool Passes(std::uint8_t attributes, std::uint8_t mask) { return (attributes & ~mask) == 0; }

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The result is cleared first, so a failed listing leaves it empty.
bool ListDirectory(const std::string& directory, std::uint8_t mask, std::vector<FoundEntry>& out) {
  out.clear();
  std::vector<os::DirEntry> entries;
  if (os::ListDir(directory, entries) != os::kOk) return false;
  for (const os::DirEntry& e : entries) {
    const std::uint8_t a = AttributesOf(e.name, e.isDir, e.readOnly);
    if (Passes(a, mask)) out.push_back(FoundEntry{e.name, a, UnixToLocalDos(e.mtime)});
  }
  return true;
}

bool ListEntryKinds(const std::string& directory, std::vector<NamedEntry>& out) {
  out.clear();
  std::vector<os::DirKind> kinds;
  if (os::ListDirKinds(directory, kinds) != os::kOk) return false;
  for (os::DirKind& k : kinds) out.push_back(NamedEntry{std::move(k.name), k.isDir});
  return true;
}

namespace {

// The entry that the status `st` of `name` describes, if the mask lets it through.
bool EntryOf(const std::string& name, const os::Status& st, std::uint8_t mask, FoundEntry& out) {
  if (!st.exists) return false;
  const std::string base = LastComponent(name);
  const std::uint8_t a = AttributesOf(base, st.isDir, (st.mode & 0200) == 0);
  if (!Passes(a, mask)) return false;
  out = FoundEntry{base, a, UnixToLocalDos(st.mtimeSec)};
  return true;
}

}  // namespace

bool FindEntry(const std::string& name, std::uint8_t mask, FoundEntry& out) {
  return EntryOf(name, os::Stat(name), mask, out);
}

bool DirExists(const std::string& name) {
  if (name.empty()) return false;
  // The added "/." can only be resolved below a directory, so a plain file fails the probe. The
  // root becomes "/." too.
  const std::string probe = Join({StripRight(name, '/'), "/."});
  return os::Stat(probe).isDir;
}

// Creates the path level by level: for "a/b/" first "a/", then "a/b/". Existing levels are
// skipped; the first failure ends the work and leaves the levels already made.
bool CreateDirPath(const std::string& path) {
  const std::string full = AddSlash(path);
  if (DirExists(full)) return true;
  std::string built;
  std::size_t start = 0;
  while (start < full.size()) {
    const std::size_t slash = full.find('/', start);
    const std::size_t end = slash == std::string::npos ? full.size() : slash + 1;
    built += full.substr(start, end - start);
    start = end;
    if (!DirExists(built) && os::MakeDir(built) != os::kOk) return false;
  }
  return true;
}

void CleanDirectory(const std::string& directory, const std::string& keep) {
  std::vector<FoundEntry> entries;
  // The listing is complete before the first erase, so erasing cannot disturb it. A directory that
  // cannot be listed is left as it is, and failed erases are not reported.
  if (!ListDirectory(directory, kMaskFiles, entries)) return;
  const std::string keepUpper = UpperStr(keep);
  for (const FoundEntry& e : entries)
    if (UpperStr(e.name) != keepUpper) EraseFile(Join({directory, e.name}));
}

bool RemoveDir(const std::string& path) {
  const std::string dir = Join({StripRight(path, '/'), "/"});
  // An empty path and a path of slashes alone both end up as "/", which is refused.
  if (dir == "/") return false;
  return os::RemoveDir(dir) == os::kOk;
}

std::int64_t FileUnixDate(const std::string& name) {
  FoundEntry e;
  if (!FindEntry(name, kMaskFiles, e)) return 0;
  // The packed form drops odd seconds, so compare this value only with dates that took the same
  // route.
  return DosToUnix64(e.dosTime);
}

std::vector<std::int64_t> FileUnixDates(const std::vector<std::string>& names) {
  std::vector<os::Status> found;
  os::StatEach(names, found);
  // dates[i] belongs to names[i]; names that the mask or a missing entry rules out keep their 0.
  std::vector<std::int64_t> dates(names.size(), 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    FoundEntry e;
    if (EntryOf(names[i], found[i], kMaskFiles, e)) dates[i] = DosToUnix64(e.dosTime);
  }
  return dates;
}

bool ResolvePath(const std::string& name, std::string& resolved) {
  return os::RealPath(name, resolved) == os::kOk;
}

}  // namespace tav
