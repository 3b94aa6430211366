// Record layouts and conversions declared as data.
//
// A layout is the table of a record format: one row per field with its
// offset, size, type and (where other code needs it) name, exactly as the
// format tables read. The table is checked when it is compiled: sizes must
// match the types, rows must follow one another without gap or overlap and
// end at the record size.
//
// A conversion is a field map: one row per field of the new layout saying
// where its value comes from (an old field copied, a counted string
// assigned, an integer widened, a date re-encoded, a constant, zero, or a
// value the step sets itself). The map is checked against both layouts at
// compile time, so a row that names no field, moves a field into one of
// another kind, or leaves a new field unaccounted for does not compile.
//
//   inline constexpr auto kRecLastReadData = MakeLayout("RecLastReadData", 16, {
//       {0, 4, u32, "UserId"},
//       {4, 12, bytes(12), ""},
//   });
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/bytes.h"

namespace tav::layout {

enum class Kind : std::uint8_t { U8, U16, I16, U32, I32, U64, I64, Bool8, Str, Bytes };

// The type column of a layout table: `u16`, `str(40)`, `bytes(31)`, and
// arrays such as `6 * str(30)` ("6 x str[30]").
struct Type {
  Kind kind;
  std::uint32_t elemSize;   // bytes of one element
  std::uint32_t count;      // number of elements (1 for a single field)
  std::uint32_t capacity;   // characters of a str[N] element, else 0

  constexpr bool IsInteger() const { return kind <= Kind::I64; }
  constexpr bool IsSigned() const { return kind == Kind::I16 || kind == Kind::I32 || kind == Kind::I64; }
  constexpr bool operator==(const Type&) const = default;
};

inline constexpr Type u8{Kind::U8, 1, 1, 0};
inline constexpr Type u16{Kind::U16, 2, 1, 0};
inline constexpr Type i16{Kind::I16, 2, 1, 0};
inline constexpr Type u32{Kind::U32, 4, 1, 0};
inline constexpr Type i32{Kind::I32, 4, 1, 0};
inline constexpr Type u64{Kind::U64, 8, 1, 0};
inline constexpr Type i64{Kind::I64, 8, 1, 0};
inline constexpr Type bool8{Kind::Bool8, 1, 1, 0};
constexpr Type str(std::uint32_t capacity) { return {Kind::Str, capacity + 1, 1, capacity}; }
constexpr Type bytes(std::uint32_t size) { return {Kind::Bytes, size, 1, 0}; }
constexpr Type operator*(std::uint32_t count, Type element) {
  element.count = count;
  return element;
}

// One row of a layout table.
struct Field {
  std::uint32_t offset;
  std::uint32_t size;
  Type type;
  std::string_view name;

  constexpr std::uint32_t End() const { return offset + size; }
};

// Raised (as a compile error when evaluated at compile time) by a table
// that does not hold together.
constexpr void Require(bool ok, const char* what) {
  if (!ok) throw what;
}

template <std::size_t N>
struct Layout {
  std::string_view name;
  std::uint32_t size;
  std::array<Field, N> fields;

  // The field that starts at `offset`; there must be one.
  constexpr const Field& At(std::uint32_t offset) const {
    for (const Field& f : fields)
      if (f.offset == offset) return f;
    Require(false, "no field starts at this offset");
    return fields[0];
  }
  // The field that starts at `offset`, or else the array element that
  // starts there ("the second of them (offset 4124)").
  constexpr Field ElementAt(std::uint32_t offset) const {
    for (const Field& f : fields) {
      if (f.offset == offset) return f;
      if (f.offset < offset && offset < f.End()) {
        Require((offset - f.offset) % f.type.elemSize == 0, "offset is inside an element");
        Type one = f.type;
        one.count = 1;
        return Field{offset, one.elemSize, one, f.name};
      }
    }
    Require(false, "offset lies outside the layout");
    return fields[0];
  }
  constexpr bool HasFieldAt(std::uint32_t offset) const {
    for (const Field& f : fields)
      if (f.offset == offset) return true;
    return false;
  }
  // The field of this name; there must be one.
  constexpr const Field& operator[](std::string_view fieldName) const {
    for (const Field& f : fields)
      if (f.name == fieldName) return f;
    Require(false, "no field of this name");
    return fields[0];
  }
};

// Builds a layout and checks its table: each size equals its type's size,
// the first row starts at 0, each row starts where the previous one ends,
// and the last ends at `size`.
template <std::size_t N>
constexpr Layout<N> MakeLayout(std::string_view name, std::uint32_t size, const Field (&rows)[N]) {
  Layout<N> layout{name, size, {}};
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const Field& f = rows[i];
    Require(f.size == f.type.elemSize * f.type.count, "field size does not match its type");
    Require(f.offset == next, "field does not start where the previous one ends");
    next = f.End();
    layout.fields[i] = f;
  }
  Require(next == size, "fields do not end at the record size");
  return layout;
}

// How a field of the new layout gets its value.
enum class Op : std::uint8_t {
  Copy,        // the old field's bytes, unchanged (same size)
  Str,         // counted-string assignment, cut to the new capacity
  ZeroExtend,  // unsigned integer widened
  SignExtend,  // signed integer widened
  DosToUnix,   // packed DOS date-time to a second count (64-bit; a 32-bit field keeps the low half)
  DateToJulian,// MM/DD/YY text to a Julian day number
  Const,       // a fixed integer value
  Zero,        // all zero
  SetByStep,   // filled by the step's own code after the map is applied
};

struct Move {
  std::uint32_t to;     // offset of the new field
  Op op;
  std::uint32_t from;   // offset of the old field (unused by Const, Zero, SetByStep)
  std::uint64_t value;  // the constant of Const
};

// The rows of a field map: `Copy(newOffset, oldOffset)` and so on.
constexpr Move Copy(std::uint32_t to, std::uint32_t from) { return {to, Op::Copy, from, 0}; }
constexpr Move Str(std::uint32_t to, std::uint32_t from) { return {to, Op::Str, from, 0}; }
constexpr Move ZeroExtend(std::uint32_t to, std::uint32_t from) { return {to, Op::ZeroExtend, from, 0}; }
constexpr Move SignExtend(std::uint32_t to, std::uint32_t from) { return {to, Op::SignExtend, from, 0}; }
constexpr Move DosToUnix(std::uint32_t to, std::uint32_t from) { return {to, Op::DosToUnix, from, 0}; }
constexpr Move DateToJulian(std::uint32_t to, std::uint32_t from) { return {to, Op::DateToJulian, from, 0}; }
constexpr Move Const(std::uint32_t to, std::uint64_t value) { return {to, Op::Const, 0, value}; }
constexpr Move Zero(std::uint32_t to) { return {to, Op::Zero, 0, 0}; }
constexpr Move SetByStep(std::uint32_t to) { return {to, Op::SetByStep, 0, 0}; }

// A move with both fields looked up: what Apply executes.
struct ResolvedMove {
  Op op;
  Field to;
  Field from;
  std::uint64_t value;
};

constexpr bool IsFixedWidthInt(const Type& t) { return t.IsInteger() && t.count == 1; }

constexpr void CheckMove(const Move& m, const Field& to, const Field& from) {
  switch (m.op) {
    case Op::Copy:
      Require(to.size == from.size, "Copy between fields of different sizes");
      Require(to.type.kind == from.type.kind || to.type.kind == Kind::Bytes || from.type.kind == Kind::Bytes ||
                  (to.type.IsInteger() && from.type.IsInteger()),
              "Copy between fields of different kinds");
      break;
    case Op::Str:
      Require(to.type.kind == Kind::Str && from.type.kind == Kind::Str, "Str moves need str fields");
      Require(to.type.count == from.type.count, "Str moves need arrays of the same length");
      break;
    case Op::ZeroExtend:
    case Op::SignExtend:
      Require(IsFixedWidthInt(to.type) && IsFixedWidthInt(from.type), "widening needs integers");
      Require(to.size >= from.size, "widening cannot narrow");
      break;
    case Op::DosToUnix:
      Require(from.type.kind == Kind::U32 && IsFixedWidthInt(to.type) && to.size >= 4,
              "DosToUnix goes from a u32 to a 32- or 64-bit integer");
      break;
    case Op::DateToJulian:
      Require(from.type.kind == Kind::Str && IsFixedWidthInt(to.type) && to.size == 4,
              "DateToJulian goes from a date text to a 32-bit integer");
      break;
    case Op::Const:
      Require(IsFixedWidthInt(to.type) || to.type.kind == Kind::Bool8, "Const needs an integer field");
      Require(to.size == 8 || m.value < (std::uint64_t{1} << (8 * to.size)), "constant does not fit");
      break;
    case Op::Zero:
    case Op::SetByStep:
      break;
  }
}

// A conversion from one layout to another, checked at compile time: every
// field of the new layout is named by exactly one row, in offset order.
template <std::size_t N>
struct FieldMap {
  std::uint32_t fromSize;
  std::uint32_t toSize;
  std::array<ResolvedMove, N> moves;

  // Builds the new record from the old one: all zero first, then each row.
  void Apply(ConstBytes oldRec, Bytes newRec) const;
};

template <std::size_t N, std::size_t A, std::size_t B>
constexpr FieldMap<N> MakeFieldMap(const Layout<A>& from, const Layout<B>& to, const Move (&rows)[N]) {
  Require(N == B, "a field map needs one row per field of the new layout");
  FieldMap<N> map{from.size, to.size, {}};
  for (std::size_t i = 0; i < N; ++i) {
    const Move& m = rows[i];
    Require(to.fields[i].offset == m.to, "rows must name the new fields in order");
    const bool hasSource = m.op != Op::Const && m.op != Op::Zero && m.op != Op::SetByStep;
    const Field& target = to.At(m.to);
    const Field source = hasSource ? from.ElementAt(m.from) : Field{0, 0, bytes(0), {}};
    CheckMove(m, target, source);
    map.moves[i] = ResolvedMove{m.op, target, source, m.value};
  }
  return map;
}

// Executes one row; shared by every field map.
void ApplyMove(const ResolvedMove& m, ConstBytes oldRec, Bytes newRec);

template <std::size_t N>
void FieldMap<N>::Apply(ConstBytes oldRec, Bytes newRec) const {
  ZeroBytes(newRec, 0, toSize);
  for (const ResolvedMove& m : moves)
    if (m.op != Op::Zero) ApplyMove(m, oldRec, newRec);  // zero rows are done by the line above
}

// An in-place update of a record: the rows of a change table ("offset,
// change"). Each row names a field of the layout, or with ZeroRange a run of
// whole fields; bytes no row names keep their value.
struct Change {
  enum class What : std::uint8_t { ZeroRange, Set, StrFrom, SetText } what;
  std::uint32_t offset;
  std::uint32_t length;   // ZeroRange: bytes cleared
  std::uint64_t value;    // Set: the value; StrFrom: offset of the str field copied
  std::string_view text;  // SetText: the text assigned
};

constexpr Change ZeroRange(std::uint32_t offset, std::uint32_t length) {
  return {Change::What::ZeroRange, offset, length, 0, {}};
}
constexpr Change Set(std::uint32_t offset, std::uint64_t value) { return {Change::What::Set, offset, 0, value, {}}; }
constexpr Change StrFrom(std::uint32_t offset, std::uint32_t source) {
  return {Change::What::StrFrom, offset, 0, source, {}};
}
constexpr Change SetText(std::uint32_t offset, std::string_view text) {
  return {Change::What::SetText, offset, 0, 0, text};
}

struct ResolvedChange {
  Change::What what;
  std::uint32_t offset;
  std::uint32_t length;  // bytes cleared, or the integer width of Set
  std::uint32_t capacity;
  std::uint64_t value;
  std::uint32_t sourceCapacity;
  std::string_view text;
};

template <std::size_t N>
struct Patch {
  std::uint32_t size;
  std::array<ResolvedChange, N> changes;
  void Apply(Bytes rec) const;
};

template <std::size_t N, std::size_t A>
constexpr Patch<N> MakePatch(const Layout<A>& layout, const Change (&rows)[N]) {
  Patch<N> patch{layout.size, {}};
  for (std::size_t i = 0; i < N; ++i) {
    const Change& c = rows[i];
    ResolvedChange r{c.what, c.offset, c.length, 0, c.value, 0, c.text};
    const Field f = layout.ElementAt(c.offset);
    switch (c.what) {
      case Change::What::ZeroRange: {
        const std::uint32_t end = c.offset + c.length;
        Require(c.length > 0 && (end == layout.size || layout.ElementAt(end).offset == end),
                "a cleared range must end at a field boundary");
        break;
      }
      case Change::What::Set:
        Require(f.type.IsInteger() || f.type.kind == Kind::Bool8, "Set needs an integer field");
        r.length = f.type.elemSize;
        Require(r.length == 8 || c.value < (std::uint64_t{1} << (8 * r.length)), "value does not fit");
        break;
      case Change::What::StrFrom: {
        const Field s = layout.ElementAt(static_cast<std::uint32_t>(c.value));
        Require(f.type.kind == Kind::Str && s.type.kind == Kind::Str && f.type.count == 1 && s.type.count == 1,
                "StrFrom copies one str field into another");
        r.capacity = f.type.capacity;
        r.sourceCapacity = s.type.capacity;
        break;
      }
      case Change::What::SetText:
        Require(f.type.kind == Kind::Str && f.type.count == 1, "SetText needs a str field");
        r.capacity = f.type.capacity;
        break;
    }
    patch.changes[i] = r;
  }
  return patch;
}

void ApplyChange(const ResolvedChange& c, Bytes rec);

template <std::size_t N>
void Patch<N>::Apply(Bytes rec) const {
  for (const ResolvedChange& c : changes) ApplyChange(c, rec);
}

}  // namespace tav::layout
