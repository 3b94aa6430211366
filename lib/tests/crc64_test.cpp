/*
 * Checks `Crc64` against fixed results and against a plain bytewise loop. The loop takes its table
 * from the library itself, so it can confirm the sliced algorithm but not the table; the fixed
 * values cover that.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/crc64.h"

namespace tav {
namespace {

TEST(Crc64, KnownValues) {
  EXPECT_EQ(Crc64Str(""), 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(Crc64Str("123456789"), 0xCAA717168609F281ULL);
  EXPECT_EQ(Crc64Str("abc"), 0xF10896EFC03E0514ULL);
  EXPECT_EQ(Crc64Str("ABC"), 0x157F557E7933D0D4ULL);
}

TEST(Crc64, NullAndEmpty) {
  // A null pointer gives all ones and ignores the start value, while a zero length returns the
  // start value unchanged.
  EXPECT_EQ(Crc64(nullptr, 10, 1234), 0xFFFFFFFFFFFFFFFFULL);
  const char c = 'x';
  EXPECT_EQ(Crc64(&c, 0, 1234), 1234u);
}

// The eight-byte fold must give the bytewise result for every length and split.
std::uint64_t Bytewise(const std::string& s, std::uint64_t crc) {
  for (unsigned char b : s) crc = (crc >> 8) ^ kCrc64Tables[0][(crc ^ b) & 0xFF];
  return crc;
}

TEST(Crc64, SlicedLoopEqualsTheBytewiseRule) {
  std::string data;
  for (int i = 0; i < 100; ++i) data.push_back(static_cast<char>(i * 37 + 11));
  // Lengths 0 to 100 cover every remainder that can follow the eight-byte blocks.
  for (std::size_t len = 0; len <= data.size(); ++len) {
    const std::string part = data.substr(0, len);
    ASSERT_EQ(Crc64(part.data(), static_cast<std::uint32_t>(len), kCrc64Init), Bytewise(part, kCrc64Init)) << len;
  }
}

TEST(Crc64, ContinuesOverASplitBuffer) {
  const std::string whole = "The quick brown fox jumps over the lazy dog";
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    // The first result goes in as the next start value without any adjustment; at both extreme
    // cuts one of the calls has length 0.
    const std::uint64_t first = Crc64(whole.data(), static_cast<std::uint32_t>(cut), kCrc64Init);
    const std::uint64_t both =
        Crc64(whole.data() + cut, static_cast<std::uint32_t>(whole.size() - cut), first);
    ASSERT_EQ(both, Crc64Str(whole)) << cut;
  }
}

}  // namespace
}  // namespace tav
