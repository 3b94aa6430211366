// Working texts and the string and path helpers.
//
// File names, paths and joined texts are working texts of at most 255
// characters; joining keeps the first 255 characters of the result. Bytes
// are never re-encoded: 128 to 255 pass through unchanged.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tav {

inline constexpr std::size_t kMaxText = 255;

// The first 255 characters of `s`.
std::string Cut(std::string_view s);
// The parts joined and cut to 255 characters ("DataPath" + "users.dat").
std::string Join(std::initializer_list<std::string_view> parts);

std::string UpperStr(std::string_view s);
std::string LowerStr(std::string_view s);
std::string IntToStr(std::int64_t value);
// Decimal, "$"/"x"/"0x" hexadecimal, "%" binary or "&" octal, with an
// optional sign; 0 for anything that is not a whole number or overflows.
std::int64_t StrToInt(std::string_view s);
std::string StripLeft(std::string_view s, char c);
std::string StripRight(std::string_view s, char c);
std::string StripBoth(std::string_view s, char c);
std::string AddSlash(std::string_view path);
std::string StripExtension(std::string_view name);
// Characters `position` to `position + count - 1`, counted from 1.
std::string SubStr(std::string_view s, std::size_t position, std::size_t count);

}  // namespace tav
