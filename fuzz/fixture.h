// What the fuzz targets share besides the sandbox: a fresh installation
// directory per input, small file helpers for building and reading it, the
// rule that keeps fuzzed paths relative, and the checks that turn a wrong
// result into a finding (a message and an abort, which libFuzzer records
// together with the input).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/layout.h"

namespace tav::fuzz {

using Record = std::vector<std::uint8_t>;

// Reports a wrong result and ends the process.
[[noreturn]] void Finding(const std::string& what);
inline void Expect(bool ok, const std::string& what) {
  if (!ok) Finding(what);
}

// Empties the per-input installation directory below the scratch root and
// makes it the working directory; returns its absolute path ("/" at the end).
std::string FreshCase();

// Sets the data and system directories of the in-memory configuration
// prefix, as the driver does from "tavrin.dat".
void UsePaths(std::string_view dataPath, std::string_view systemPath);

// What stands under the name of an input file: the file, nothing, or a
// directory or FIFO in its place (which every reader must refuse without
// waiting).
enum class Standing : std::uint8_t { File, Missing, Directory, Fifo };
Standing StandingFrom(std::uint8_t byte);  // mostly File
void PlaceInput(const std::string& path, Standing standing, std::string_view bytes);

// The console output of `run`. With TAVRIN_FUZZ_TRACE set in the
// environment it is also written to standard error, which shows what the
// program said about a finding's input.
template <class Run>
std::string Captured(Run run);

// Files relative to the working directory (the case directory).
void WriteFile(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, const Record& bytes);
bool ReadFile(const std::string& path, std::string& bytes);  // false when missing or no regular file
std::string ReadFileOr(const std::string& path, const std::string& otherwise = {});
bool IsFile(const std::string& path);
bool IsDir(const std::string& path);
void MakeDirs(const std::string& path);
void MakeFifo(const std::string& path);
// Every path below `dir` (relative to it, directories with a trailing "/").
std::vector<std::string> ListTree(const std::string& dir);

// Keeps the text of the str[capacity] field at `field` a relative path that
// never climbs: a leading "/" and the second "." of every ".." become "_".
// The length byte and every other byte stay as they are, so a damaged
// length (up to 255) still reaches the program.
void KeepPathRelative(std::uint8_t* field, std::uint32_t capacity);
void KeepPathRelative(Record& rec, const layout::Field& field);

// The records of `bytes` of `size` bytes each; a trailing part is dropped.
std::vector<Record> WholeRecords(std::string_view bytes, std::uint32_t size);
std::string Concat(const std::vector<Record>& records);

// Compares a record the program wrote with the one expected, leaving out
// the fields in `skip`; the finding names the first byte that differs.
void ExpectRecord(const std::string& what, const Record& expected, const Record& got,
                  const std::vector<layout::Field>& skip = {});

// Records the program builds start all zero: every str field holds a length
// within its capacity and zero bytes behind the text.
template <std::size_t N>
void ExpectCleanStrings(const std::string& what, const layout::Layout<N>& layout, const Record& rec);

std::string Describe(std::string_view bytes);  // printable, with \xNN escapes

// With TAVRIN_FUZZ_TRACE set in the environment, writes `what` to standard
// error: what a target did with a finding's input.
void Trace(const std::string& what);

// ---- implementation of the templates -------------------------------------------

std::string* StartCapture(std::string& text);
void EndCapture(std::string* previous, const std::string& text);

template <class Run>
std::string Captured(Run run) {
  std::string text;
  std::string* previous = StartCapture(text);
  run();
  EndCapture(previous, text);
  return text;
}

void ExpectCleanString(const std::string& what, const layout::Field& field, const Record& rec);

template <std::size_t N>
void ExpectCleanStrings(const std::string& what, const layout::Layout<N>& layout, const Record& rec) {
  for (const layout::Field& f : layout.fields)
    if (f.type.kind == layout::Kind::Str) ExpectCleanString(what, f, rec);
}

}  // namespace tav::fuzz
