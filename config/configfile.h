// The one record of "tavrin.dat": read, changed in memory, written back.
//
// The configuration steps share one sequence: write the label, open the file
// in the current directory, read the record, build the new record, write it
// from offset 0 and only then cut the file to the record's length, so that a
// failed write never leaves an empty or shortened file behind. Every failure
// shows as an error text in place of the result word.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/bytes.h"

namespace tav::config {

inline constexpr const char* kConfigFileName = "tavrin.dat";
inline constexpr std::string_view kCannotOpen = "CANNOT OPEN TAVRIN.DAT";
inline constexpr std::string_view kCannotRead = "UNABLE TO READ TAVRIN.DAT";
inline constexpr std::string_view kCannotWrite = "UNABLE TO WRITE TAVRIN.DAT";

// Fills `newRec` (all zero on entry) from the record read, `oldRec`.
using BuildRecord = void (*)(ConstBytes oldRec, Bytes newRec);

enum class Length : std::uint8_t {
  CutToRecord,  // the file ends with the new record
  KeepFile,     // bytes past the record stay as they are
};

struct Rewrite {
  std::string_view label;
  std::string_view resultWord;
  std::uint32_t newSize;
  BuildRecord build;
  Length length;
};

// Runs the sequence: the 5282-byte record is read into a zeroed buffer (a
// shorter file is not an error), built into a zeroed record of `newSize`
// bytes and written back. True when the new record is in the file; the
// status line then ends with the result word, otherwise with the error.
bool RewriteConfig(const Rewrite& step);

}  // namespace tav::config
