/*
 * Computes the CRC eight bytes at a time by table lookup, then byte by byte for the last zero to
 * seven.
 */
#include "lib/crc64.h"

namespace tav {

std::uint64_t Crc64(const void* data, std::uint32_t length, std::uint64_t crc) {
  if (data == nullptr) return kCrc64Init;
  const auto* p = static_cast<const std::uint8_t*>(data);
  const auto& t = kCrc64Tables;
  while (length >= 8) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    crc ^= word;
    // The low byte came first in the input and has seven bytes after it, hence t[7]; the last byte
    // takes t[0].
    crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF] ^
          t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
    p += 8;
    length -= 8;
  }
  while (length-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

std::uint64_t Crc64Str(std::string_view s) {
  // 255 characters is the most a counted string holds.
  const std::string_view text = s.substr(0, 255);
  return Crc64(text.empty() ? static_cast<const void*>("") : text.data(), static_cast<std::uint32_t>(text.size()),
               kCrc64Init);
}

}  // namespace tav
