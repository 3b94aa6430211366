/*
 * Builds the byte records that the tests feed to the steps and sets up the conditions the steps
 * run under. BasesTest points the data path at the test's own directory for as long as the fixture
 * lives. RefuseChanges and FileSizeLimit act from construction to destruction and then put back
 * what they found, so nested ones must end in reverse order.
 */
#include "bases/tests/fixtures.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <stdexcept>

#include "lib/prefix.h"

namespace tav::test {

BasesTest::BasesTest() { Prefix().SetDataPath(dir.Root()); }

BasesTest::~BasesTest() { Prefix().SetDataPath(""); }

Record Zeros(std::size_t size) { return Record(size, 0); }

Record Concat(const std::vector<Record>& records) {
  Record out;
  for (const Record& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The explicit vector selects the other overload; passing the list on as it is would call this
// function again.
Record Concat(std::initializer_list<Record> records) { return Concat(std::vector<Record>(records)); }

Record Pattern(std::size_t size, std::uint8_t seed) {
  Record out(size);
  // The sum wraps at 256: seed 1 gives 1, 32, 63 and so on, with 24 after 249. As 31 is odd, no
  // value repeats within 256 bytes, so shifted data is noticed.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + 31 * i);
  return out;
}

Record Users(std::initializer_list<std::int32_t> ids) { return Users(std::vector<std::int32_t>(ids)); }

Record Users(const std::vector<std::int32_t>& ids) {
  Record out;
  for (const std::int32_t id : ids) {
    // Only the low byte of the id seeds the pattern, so ids 1 and 257 get the same filler and
    // differ just in the id itself.
    Record user = Pattern(1536, static_cast<std::uint8_t>(id));
    PutI32(user, 0, id);
    out.insert(out.end(), user.begin(), user.end());
  }
  return out;
}

Record MsgBaseA37(std::string_view fileName, std::string_view path, std::uint8_t scanDefaultA,
                  std::uint8_t scanDefaultB) {
  Record r = Zeros(640);
  PutStr(r, 116, 40, fileName);
  PutStr(r, 157, 80, path);
  r[485] = scanDefaultA;
  r[486] = scanDefaultB;
  return r;
}

Record FileBaseA37(std::string_view fileName, std::uint8_t scanDefault) {
  Record r = Zeros(495);
  PutStr(r, 104, 40, fileName);
  r[454] = scanDefault;
  return r;
}

Record FileBaseA39(std::string_view fileName, std::string_view path) {
  Record r = Zeros(640);
  PutStr(r, 124, 40, fileName);
  PutStr(r, 424, 80, path);
  return r;
}

Record ListRecordA47(std::string_view fileName) {
  Record r = Zeros(121);
  PutStr(r, 0, 70, fileName);
  return r;
}

Record U64Bytes(std::uint64_t value) {
  Record r = Zeros(8);
  PutU64(r, 0, value);
  return r;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  // Drops the file type bits, so the result compares directly with a value such as 0640.
  return st.st_mode & 07777;
}

void SetMode(const std::string& path, unsigned mode) {
  // Unlike a mode given at creation, chmod is not reduced by the umask.
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) throw std::runtime_error("cannot chmod " + path);
}

RefuseChanges::RefuseChanges(unsigned kinds, std::set<std::string> paths)
    : kinds_(kinds), paths_(std::move(paths)), previous_(os::SetChangeObserver(this)) {}

RefuseChanges::~RefuseChanges() { os::SetChangeObserver(previous_); }

os::Code RefuseChanges::Check(unsigned kind, const std::string& path) const {
  // Refuses only if both the kind and the path match. Paths are compared as whole strings, so they
  // must be spelled as the step spells them.
  return (kinds_ & kind) != 0 && paths_.count(path) != 0 ? os::kAccessDenied : os::kOk;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  savedSoft_ = limit.rlim_cur;
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise the soft limit
  // again without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(savedSoft_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // Restored last, so the signal stays ignored for as long as the lowered limit applies.
  std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace tav::test
