// What the sample generator is built from: a seeded number generator,
// field setters on records of the declared layouts, and a writer that puts
// files with fixed times into the tree.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/bytes.h"
#include "lib/layout.h"

namespace tav::sample {

// SplitMix64. Its sequence is fixed by its definition (the standard
// library's distributions are not), so a seed names the same tree on every
// platform. Each part of the tree draws from a stream of its own, so that
// more file bases, say, do not change the users.
class Rng {
 public:
  Rng(std::uint64_t seed, std::string_view stream, std::uint64_t index = 0);

  std::uint64_t Next();
  // 0 to n - 1; n must not be 0.
  std::uint32_t Below(std::uint32_t n);
  // lo to hi, both included.
  std::uint32_t Between(std::uint32_t lo, std::uint32_t hi);
  bool Percent(std::uint32_t percent) { return Below(100) < percent; }
  template <class T, std::size_t N>
  const T& Pick(const T (&list)[N]) {
    return list[Below(static_cast<std::uint32_t>(N))];
  }

 private:
  std::uint64_t state_;
};

// Fields of a declared layout, looked up when the generator is compiled: an
// offset or a name that the layout does not hold, or a field of another
// kind, does not compile. Arrays ("10 x str[60]") are filled by element.
struct StrField {
  std::uint32_t offset, elemSize, count, capacity;
};
struct IntField {
  std::uint32_t offset, width, count;
};
struct ByteField {
  std::uint32_t offset, size;
};

template <class Layout>
consteval StrField StrAt(const Layout& layout, std::uint32_t offset) {
  const layout::Field f = layout.ElementAt(offset);
  layout::Require(f.type.kind == layout::Kind::Str, "not a str field");
  return {f.offset, f.type.elemSize, f.type.count, f.type.capacity};
}
template <class Layout>
consteval IntField IntAt(const Layout& layout, std::uint32_t offset) {
  const layout::Field f = layout.ElementAt(offset);
  layout::Require(f.type.IsInteger() || f.type.kind == layout::Kind::Bool8, "not an integer field");
  return {f.offset, f.type.elemSize, f.type.count};
}
template <class Layout>
consteval ByteField BytesAt(const Layout& layout, std::uint32_t offset) {
  const layout::Field f = layout.ElementAt(offset);
  layout::Require(f.type.kind == layout::Kind::Bytes, "not a byte field");
  return {f.offset, f.size};
}
template <class Layout>
consteval StrField StrNamed(const Layout& layout, std::string_view name) {
  return StrAt(layout, layout[name].offset);
}
template <class Layout>
consteval IntField IntNamed(const Layout& layout, std::string_view name) {
  return IntAt(layout, layout[name].offset);
}

// Sets fields of one record in place. The record starts all zero, as every
// record the system writes does.
class Fields {
 public:
  explicit Fields(Bytes record) : rec_(record) {}

  // Element `index` of a str field: the text, cut to the capacity.
  Fields& Set(StrField f, std::string_view text, std::uint32_t index = 0);
  // Element `index` of an integer field, little-endian in the field's width
  // (a value too wide for it keeps its low bytes).
  Fields& Set(IntField f, std::uint64_t value, std::uint32_t index = 0);
  // Every element of an integer array from a list of values.
  Fields& SetAll(IntField f, std::initializer_list<std::uint64_t> values);
  // Bytes that carry settings the updater only moves or drops: a pattern
  // drawn from `rng`, so a conversion that loses or shifts them shows.
  Fields& Fill(ByteField f, Rng& rng);

 private:
  Bytes rec_;
};

// Appends one zeroed record of `size` bytes to `file` and returns it; valid
// until the next append.
Bytes AppendRecord(std::vector<std::uint8_t>& file, std::size_t size);

// Writes the tree below one directory. Every file and directory gets a
// fixed modification (and access) time, never the clock's. After the first
// failure every call fails and `Error` says what went wrong first.
class TreeWriter {
 public:
  // `dir` is the directory the tree goes into, with or without a trailing "/".
  explicit TreeWriter(std::string dir);

  // Creates `relative` (and what leads to it) below the tree.
  bool Dir(const std::string& relative);
  bool File(const std::string& relative, std::string_view data, std::int64_t mtime);
  bool File(const std::string& relative, const std::vector<std::uint8_t>& data, std::int64_t mtime);
  // Gives every directory made so far the time `mtime`, deepest first (a
  // directory's time changes when entries are added to it).
  bool SetDirTimes(std::int64_t mtime);
  // Takes over what another writer of the same tree made (its directories,
  // its counts and its first failure).
  void Adopt(const TreeWriter& other);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Root() const { return root_; }
  std::uint64_t FileCount() const { return files_; }
  std::uint64_t ByteCount() const { return bytes_; }

 private:
  bool Fail(const std::string& what, const std::string& path, int error);

  std::string root_;  // with a trailing "/"
  std::vector<std::string> dirs_;
  std::string error_;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace tav::sample
