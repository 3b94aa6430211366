// The sample generator's number generator, record field setters and tree
// writer.
#include "tools/sample_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tav::sample {

// ---- Rng ---------------------------------------------------------------------

namespace {

// The SplitMix64 output step. Its xor-shifts and odd multipliers can each be undone, so different
// inputs never give the same result.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a of the stream name: streams of the same seed start far apart.
std::uint64_t StreamKey(std::string_view stream) {
  // The cast matters: where char is signed, a byte of 0x80 or more would be sign-extended and give
  // another key than on other platforms.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : stream) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
  return h;
}

}  // namespace

// The index is added before mixing, so neighbouring indices of one stream start at unrelated
// states.
Rng::Rng(std::uint64_t seed, std::string_view stream, std::uint64_t index)
    : state_(Mix(seed) ^ Mix(StreamKey(stream) + index)) {}

std::uint64_t Rng::Next() {
  // The step is odd, so the state passes through all 2^64 values before it repeats.
  state_ += 0x9E3779B97F4A7C15ull;
  return Mix(state_);
}

std::uint32_t Rng::Below(std::uint32_t n) {
  // The high half of a 64-bit product: no modulo bias worth the name.
  return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
}

// `lo` must not exceed `hi`, as the subtraction is unsigned.
std::uint32_t Rng::Between(std::uint32_t lo, std::uint32_t hi) { return lo + Below(hi - lo + 1); }

// ---- Fields ------------------------------------------------------------------

Fields& Fields::Set(StrField f, std::string_view text, std::uint32_t index) {
  // An index past the array is ignored without a report. Elements are elemSize apart, while the
  // text is limited by the capacity.
  if (index < f.count) PutStr(rec_, f.offset + index * f.elemSize, f.capacity, text);
  return *this;
}

Fields& Fields::Set(IntField f, std::uint64_t value, std::uint32_t index) {
  if (index >= f.count) return *this;
  const std::size_t at = f.offset + index * f.width;
  // Low byte first: 300 in a two-byte field is stored as 2C 01.
  for (std::uint32_t i = 0; i < f.width; ++i) rec_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return *this;
}

Fields& Fields::SetAll(IntField f, std::initializer_list<std::uint64_t> values) {
  // A list shorter than the array leaves the remaining elements as they were; surplus values are
  // dropped by Set's index check.
  std::uint32_t i = 0;
  for (const std::uint64_t v : values) Set(f, v, i++);
  return *this;
}

Fields& Fields::Fill(ByteField f, Rng& rng) {
  // The range starts at 1, so a filled byte is never 0 and cannot be mistaken for one left
  // untouched.
  for (std::uint32_t i = 0; i < f.size; ++i) rec_[f.offset + i] = static_cast<std::uint8_t>(rng.Between(1, 255));
  return *this;
}

Bytes AppendRecord(std::vector<std::uint8_t>& file, std::size_t size) {
  const std::size_t at = file.size();
  // The resize zeroes the new bytes but may move the storage, which is why spans from earlier
  // calls end here.
  file.resize(at + size);
  return Bytes(file.data() + at, size);
}

// ---- TreeWriter --------------------------------------------------------------

namespace {

bool SetTimes(const std::string& path, std::int64_t mtime) {
  const struct timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace

TreeWriter::TreeWriter(std::string dir) : root_(std::move(dir)) {
  if (root_.empty() || root_.back() != '/') root_.push_back('/');
}

// Keeps the first failure only, and returns false so that callers can return its result directly.
bool TreeWriter::Fail(const std::string& what, const std::string& path, int error) {
  if (error_.empty()) error_ = "cannot " + what + " " + path + ": " + std::strerror(error);
  return false;
}

bool TreeWriter::Dir(const std::string& relative) {
  if (!Ok()) return false;
  const std::string path = root_ + relative;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Fail("create the directory", path, ec.value());
  // Each level below the root, so that every one gets its fixed time.
  for (std::size_t end = relative.find('/'); ; end = relative.find('/', end + 1)) {
    // Levels are stored without a final "/": "a/b/" and "a/b" both record "a" and then "a/b", so a
    // directory is listed once however it was spelled.
    const std::string level = root_ + relative.substr(0, end);
    if (std::find(dirs_.begin(), dirs_.end(), level) == dirs_.end()) dirs_.push_back(level);
    if (end == std::string::npos || end + 1 == relative.size()) break;
  }
  return true;
}

// Does not create directories, so Dir has to come first. An existing file is replaced.
bool TreeWriter::File(const std::string& relative, std::string_view data, std::int64_t mtime) {
  if (!Ok()) return false;
  const std::string path = root_ + relative;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("create", path, errno);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing here flushes the buffer, so a late write error shows in the check below. It also has
    // to happen before the time is set, since a later write would change the time again.
    out.close();
    if (!out) return Fail("write", path, errno != 0 ? errno : EIO);
  }
  if (!SetTimes(path, mtime)) return Fail("set the time of", path, errno);
  ++files_;
  bytes_ += data.size();
  return true;
}

bool TreeWriter::File(const std::string& relative, const std::vector<std::uint8_t>& data, std::int64_t mtime) {
  return File(relative, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), mtime);
}

// The counts are added, so a writer must be adopted only once. A failure already recorded here
// takes precedence.
void TreeWriter::Adopt(const TreeWriter& other) {
  if (error_.empty()) error_ = other.error_;
  for (const std::string& dir : other.dirs_)
    if (std::find(dirs_.begin(), dirs_.end(), dir) == dirs_.end()) dirs_.push_back(dir);
  files_ += other.files_;
  bytes_ += other.bytes_;
}

bool TreeWriter::SetDirTimes(std::int64_t mtime) {
  if (!Ok()) return false;
  std::vector<std::string> deepestFirst = dirs_;
  // A path inside a directory is longer than the directory's own, so ordering by length is enough
  // to put children before parents.
  std::sort(deepestFirst.begin(), deepestFirst.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& dir : deepestFirst)
    if (!SetTimes(dir, mtime)) return Fail("set the time of", dir, errno);
  return SetTimes(root_, mtime) || Fail("set the time of", root_, errno);
}

}  // namespace tav::sample
