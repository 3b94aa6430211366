// Reference implementations the fuzz targets hold the program against.
//
// Each is written from the rule it implements (the number syntax, the date
// formulas, counted strings, what a field-map row or a change-table row
// does), deliberately without sharing code with lib/, so that a fault in
// the program does not hide in the same fault of its oracle. Field maps and
// change tables are the program's own tables: the reference executes them,
// it does not restate them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/layout.h"

namespace tav::fuzz::ref {

using Record = std::vector<std::uint8_t>;

// A whole number in decimal, "$"/"x"/"X"/"0x"/"0X" hexadecimal, "%" binary
// or "&" octal, optionally signed, filling the text (of which the first 255
// characters count) after blanks at both ends and blanks or tabs in front;
// 0 for anything else and for values outside 64 bits.
std::int64_t StrToInt(std::string_view text);

std::int32_t JulianDay(std::int32_t year, std::int32_t month, std::int32_t day);
// Packed DOS date-time to the 64-bit local second count, no field checked.
std::int64_t DosToUnix64(std::uint32_t packed);
// MM/DD/YY (characters 1-2, 4-5, 7-8) to a Julian day; 0 for 00/00/00.
std::int32_t DateStrToJulian(std::string_view text);
bool IsDateStr(std::string_view text);

// CRC-64, Jones polynomial, reflected, initial value all ones, no final XOR.
std::uint64_t Crc64(std::string_view bytes);

// The text of a str[capacity] field: a length byte above the capacity
// counts as the capacity.
std::string Text(const std::uint8_t* field, std::uint32_t capacity);
// A string assignment: the length byte and the first `capacity` characters;
// the bytes behind the new length are not touched.
void Assign(std::uint8_t* field, std::uint32_t capacity, std::string_view text);

// Little-endian integers of any width up to 8 bytes.
std::uint64_t Unsigned(const std::uint8_t* at, std::uint32_t size);
void Store(std::uint8_t* at, std::uint32_t size, std::uint64_t value);

// The record a field map builds from `old`: all zero, then each row. Bytes
// of SetByStep rows stay zero; `setByStep` receives their fields.
template <std::size_t N>
Record Expected(const layout::FieldMap<N>& map, const Record& old, std::vector<layout::Field>* setByStep = nullptr);

// `rec` after the change table, row by row, in place.
template <std::size_t N>
void ApplyChanges(const layout::Patch<N>& patch, std::uint8_t* rec);

// ---- implementation of the templates ------------------------------------------

void ExpectedMove(const layout::ResolvedMove& m, const Record& old, Record& out);
void ExpectedChange(const layout::ResolvedChange& c, std::uint8_t* rec);

template <std::size_t N>
Record Expected(const layout::FieldMap<N>& map, const Record& old, std::vector<layout::Field>* setByStep) {
  Record out(map.toSize, 0);
  for (const layout::ResolvedMove& m : map.moves) {
    if (m.op == layout::Op::SetByStep) {
      if (setByStep != nullptr) setByStep->push_back(m.to);
      continue;
    }
    ExpectedMove(m, old, out);
  }
  return out;
}

template <std::size_t N>
void ApplyChanges(const layout::Patch<N>& patch, std::uint8_t* rec) {
  for (const layout::ResolvedChange& c : patch.changes) ExpectedChange(c, rec);
}

}  // namespace tav::fuzz::ref
