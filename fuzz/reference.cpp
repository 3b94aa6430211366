// Reference implementations for the fuzz targets (see reference.h).
#include "fuzz/reference.h"

#include <cstring>

namespace tav::fuzz::ref {
namespace {

// A character that is no digit keeps 99, above every base used here, so one comparison rejects it
// and digits too large for the base alike: '9' in base 8 gives -1.
int Digit(char c, int base) {
  int d = 99;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// Characters `from` (counted from 1) to `from + 1` of `s`, those that exist.
std::string_view TwoFrom(std::string_view s, std::size_t from) {
  // The guard matters because substr throws when its start lies past the end; a missing part
  // becomes empty text, which StrToInt reads as 0.
  return from > s.size() ? std::string_view() : s.substr(from - 1, 2);
}

}  // namespace

std::int64_t StrToInt(std::string_view text) {
  // The cut comes before the trimming, so leading blanks use up the 255: after 254 blanks, "12"
  // reads as 1.
  std::string_view s = text.substr(0, 255);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  bool negative = false;
  // The sign stands before the base prefix: "-$10" is -16, while "$-10" fails on the '-' and gives
  // 0.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (StartsWith(s, "0x") || StartsWith(s, "0X")) {
    base = 16;
    s.remove_prefix(2);
  } else if (StartsWith(s, "$") || StartsWith(s, "x") || StartsWith(s, "X")) {
    base = 16;
    s.remove_prefix(1);
  } else if (StartsWith(s, "%")) {
    base = 2;
    s.remove_prefix(1);
  } else if (StartsWith(s, "&")) {
    base = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  constexpr unsigned __int128 kMagnitudeLimit = static_cast<unsigned __int128>(1) << 63;
  unsigned __int128 value = 0;
  for (char c : s) {
    const int d = Digit(c, base);
    if (d < 0) return 0;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checking after every digit keeps the value at or below 2^63 before the next multiplication,
    // so 128 bits cannot overflow however long the text is.
    if (value > kMagnitudeLimit) return 0;
  }
  if (negative) {
    if (value == kMagnitudeLimit) return INT64_MIN;
    return -static_cast<std::int64_t>(value);
  }
  // The magnitude 2^63 exists only as a negative number, so without a sign it counts as out of
  // range.
  if (value == kMagnitudeLimit) return 0;
  return static_cast<std::int64_t>(value);
}

std::int32_t JulianDay(std::int32_t year, std::int32_t month, std::int32_t day) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 1 January 1970 becomes month 10 of 1969 and gives 306 + 1 +
  // 1721119 + 25202 + 693960 = 2440588, the day DosToUnix64 subtracts.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  month -= 3;
  return (month * 153 + 2) / 5 + day + 1721119 + ((year % 100) * 1461) / 4 + ((year / 100) * 146097) / 4;
}

// Zero month and day fields simply run through the formula: a packed 0 is day 0 of December 1979,
// that is 30 November, or 312768000.
std::int64_t DosToUnix64(std::uint32_t p) {
  const auto year = static_cast<std::int32_t>(p >> 25) + 1980;
  const auto month = static_cast<std::int32_t>((p >> 21) & 15);
  const auto day = static_cast<std::int32_t>((p >> 16) & 31);
  const std::int64_t hour = (p >> 11) & 31;
  const std::int64_t minute = (p >> 5) & 63;
  const std::int64_t second = (p & 31) * 2;
  return (std::int64_t{JulianDay(year, month, day)} - 2440588) * 86400 + hour * 3600 + minute * 60 + second;
}

std::int32_t DateStrToJulian(std::string_view s) {
  const std::int64_t month = StrToInt(TwoFrom(s, 1));
  const std::int64_t day = StrToInt(TwoFrom(s, 4));
  std::int64_t year = StrToInt(TwoFrom(s, 7));
  // This must precede the century step, which would turn year 0 into 2000.
  if (month == 0 && day == 0 && year == 0) return 0;
  year += year >= 40 ? 1900 : 2000;
  // Division truncates toward zero, so this is -1 for months 1 and 2 and 0 for 3 to 12.
  const std::int64_t a = (month - 14) / 12;
  return static_cast<std::int32_t>(day - 32075 + (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
                                   (3 * ((year + 4900 + a) / 100)) / 4);
}

// Separators, year and month lengths play no part, so 02/31 passes; a negative part such as "-1"
// wraps to 255 and fails.
bool IsDateStr(std::string_view s) {
  const auto month = static_cast<std::uint8_t>(StrToInt(TwoFrom(s, 1)));
  const auto day = static_cast<std::uint8_t>(StrToInt(TwoFrom(s, 4)));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::uint64_t Crc64(std::string_view bytes) {
  std::uint64_t crc = ~std::uint64_t{0};
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ULL : crc >> 1;
  }
  return crc;
}

std::string Text(const std::uint8_t* field, std::uint32_t capacity) {
  const std::uint32_t length = field[0] < capacity ? field[0] : capacity;
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// The capacity must not exceed 255, or the length byte would wrap.
void Assign(std::uint8_t* field, std::uint32_t capacity, std::string_view text) {
  const std::size_t length = text.size() < capacity ? text.size() : capacity;
  field[0] = static_cast<std::uint8_t>(length);
  if (length != 0) std::memcpy(field + 1, text.data(), length);
}

std::uint64_t Unsigned(const std::uint8_t* at, std::uint32_t size) {
  std::uint64_t v = 0;
  for (std::uint32_t i = size; i > 0; --i) v = (v << 8) | at[i - 1];
  return v;
}

void Store(std::uint8_t* at, std::uint32_t size, std::uint64_t value) {
  for (std::uint32_t i = 0; i < size; ++i, value >>= 8) at[i] = static_cast<std::uint8_t>(value & 0xFF);
}

void ExpectedMove(const layout::ResolvedMove& m, const Record& old, Record& out) {
  const layout::Field& to = m.to;
  const layout::Field& from = m.from;
  std::uint8_t* target = out.data() + to.offset;
  const std::uint8_t* source = old.data() + from.offset;
  switch (m.op) {
    case layout::Op::Copy:
      std::memcpy(target, source, to.size);
      break;
    case layout::Op::Str:
      // Each side steps by its own element size, and text longer than the target's capacity is
      // cut.
      for (std::uint32_t i = 0; i < to.type.count; ++i)
        Assign(target + i * to.type.elemSize, to.type.capacity,
               Text(source + i * from.type.elemSize, from.type.capacity));
      break;
    case layout::Op::ZeroExtend:
      Store(target, to.size, Unsigned(source, from.size));
      break;
    case layout::Op::SignExtend: {
      std::uint64_t v = Unsigned(source, from.size);
      // A two-byte 0xFFFE gets all bits from 16 up set, giving -2; an eight-byte source is left
      // out because shifting by 64 is undefined.
      if (from.size < 8 && (v >> (8 * from.size - 1)) != 0) v |= ~std::uint64_t{0} << (8 * from.size);
      Store(target, to.size, v);
      break;
    }
    case layout::Op::DosToUnix:
      Store(target, to.size, static_cast<std::uint64_t>(DosToUnix64(static_cast<std::uint32_t>(Unsigned(source, 4)))));
      break;
    case layout::Op::DateToJulian:
      Store(target, 4, static_cast<std::uint32_t>(DateStrToJulian(Text(source, from.type.capacity))));
      break;
    case layout::Op::Const:
      Store(target, to.size, m.value);
      break;
    // The target bytes are already zero from Expected, which also skips SetByStep rows before
    // calling.
    case layout::Op::Zero:
    case layout::Op::SetByStep:
      break;
  }
}

void ExpectedChange(const layout::ResolvedChange& c, std::uint8_t* rec) {
  switch (c.what) {
    case layout::Change::What::ZeroRange:
      std::memset(rec + c.offset, 0, c.length);
      break;
    case layout::Change::What::Set:
      Store(rec + c.offset, c.length, c.value);
      break;
    case layout::Change::What::StrFrom:
      // Here the value is the source field's offset in the same record; Text returns a copy, so
      // overlapping fields do no harm.
      Assign(rec + c.offset, c.capacity, Text(rec + c.value, c.sourceCapacity));
      break;
    case layout::Change::What::SetText:
      Assign(rec + c.offset, c.capacity, c.text);
      break;
  }
}

}  // namespace tav::fuzz::ref
