/*
 * Byte-wise text helpers with no shared state: letters and digits are tested as plain ASCII
 * ranges, so the locale plays no part. The functions build on one another: `StrToInt` trims
 * through `StripBoth`, which chains the two one-sided strips, while `AddSlash` and
 * `StripExtension` start from `Cut`. Not every helper applies the `kMaxText` limit; the strips,
 * `UpperStr` and `SubStr` work on the whole text they get.
 */
#include "lib/strings.h"

#include <algorithm>
#include <limits>

namespace tav {

std::string Cut(std::string_view s) { return std::string(s.substr(0, kMaxText)); }

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    if (out.size() >= kMaxText) break;
    // Each part gets only the room that is left: after 250 characters, a part of 10 adds its first
    // 5.
    out.append(p.substr(0, kMaxText - out.size()));
  }
  return out;
}

std::string UpperStr(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerStr(std::string_view s) {
  std::string out(s.substr(0, kMaxText));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base used here, so any other character fails the digit test in `StrToInt`.
  return 99;
}

}  // namespace

std::int64_t StrToInt(std::string_view text) {
  // Only spaces are trimmed at the end; a trailing tab reaches the digit loop and makes the result
  // 0.
  const std::string s = StripBoth(text.substr(0, kMaxText), ' ');
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '%') {
    base = 2;
    ++i;
  } else if (i < s.size() && s[i] == '&') {
    base = 8;
    ++i;
  }
  // A lone sign or prefix such as "-" or "$" has no digits and ends here.
  if (i == s.size()) return 0;
  // Accumulate the magnitude; the negative limit is one more than the positive.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i]);
    if (d >= static_cast<int>(base)) return 0;
    // Tests for overflow before multiplying. For a positive decimal with magnitude
    // 922337203685477580, digit 7 still fits, but digit 8 lowers the quotient to
    // 922337203685477579 and gives 0.
    if (magnitude > (limit - static_cast<unsigned>(d)) / base) return 0;
    magnitude = magnitude * base + static_cast<unsigned>(d);
  }
  // The magnitude 2^63 has no positive signed counterpart to negate, so the minimum is returned
  // directly.
  if (negative) return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                            : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::string StripLeft(std::string_view s, char c) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == c) ++i;
  return std::string(s.substr(i));
}

std::string StripRight(std::string_view s, char c) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == c) --n;
  return std::string(s.substr(0, n));
}

// The string from `StripLeft` lives until the full expression ends, so the view passed on stays
// valid.
std::string StripBoth(std::string_view s, char c) { return StripRight(StripLeft(s, c), c); }

std::string AddSlash(std::string_view path) {
  std::string out = Cut(path);
  if (out.empty() || (out.back() != '/' && out.back() != '\\')) {
    if (out.size() < kMaxText) out.push_back('/');
  }
  return out;
}

std::string StripExtension(std::string_view name) {
  const std::string s = Cut(name);
  const std::size_t dot = s.rfind('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

std::string SubStr(std::string_view s, std::size_t position, std::size_t count) {
  if (position == 0) position = 1;
  // Past this check `position - 1` lies inside the text, so `substr` cannot throw; a `count`
  // beyond the end is clipped.
  if (position > s.size()) return {};
  return std::string(s.substr(position - 1, count));
}

}  // namespace tav
