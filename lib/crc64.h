// CRC-64 with the Jones polynomial, reflected, initial value all ones and
// no final XOR: the hash of upper-cased file names in the list indexes.
// Without a final XOR a CRC continues over a following buffer by passing
// the first result as the start value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tav {

inline constexpr std::uint64_t kCrc64Reflected = 0x95AC9329AC4BC9B5ULL;
inline constexpr std::uint64_t kCrc64Init = 0xFFFFFFFFFFFFFFFFULL;

// table[k][i]: the CRC of byte i followed by k zero bytes, so eight bytes
// can be folded in one step ("slicing by eight"); table[0] is the classic one.
using Crc64Tables = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr Crc64Tables MakeCrc64Tables() {
  Crc64Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint64_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kCrc64Reflected : c >> 1;
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

inline constexpr Crc64Tables kCrc64Tables = MakeCrc64Tables();
static_assert(kCrc64Tables[0][1] == 0x7AD870C830358979ULL);
static_assert(kCrc64Tables[0][128] == 0x95AC9329AC4BC9B5ULL);
static_assert(kCrc64Tables[0][255] == 0x29B7D047EFEC8728ULL);

// Continues `start` over `length` bytes; a null pointer gives all ones.
std::uint64_t Crc64(const void* data, std::uint32_t length, std::uint64_t start);
// The CRC of the characters of `s` from the initial value.
std::uint64_t Crc64Str(std::string_view s);

}  // namespace tav
