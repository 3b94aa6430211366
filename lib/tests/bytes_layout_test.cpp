/*
 * Exercises byte access to records, then the layouts, field maps and patches built on top of it.
 * The access tests write values and inspect the raw bytes. The map and patch tests define small
 * layouts of their own, run every move once over a buffer filled with a known pattern, and read
 * the result back, so a byte that was wrongly written or wrongly left alone shows up. Checks on
 * the real layouts run at compile time.
 */
#include <gtest/gtest.h>

#include <array>

#include "bases/layouts.h"
#include "lib/bytes.h"
#include "lib/layout.h"

namespace tav {
namespace {

using namespace layout;

TEST(Bytes, IntegersAreLittleEndian) {
  std::array<std::uint8_t, 16> rec{};
  PutU32(rec, 0, 0x11223344u);
  // -2 is 0xFFFE in 16 bits, hence 0xFE at offset 4 and 0xFF at 5. The 64-bit value after it
  // starts at 6, which is not a multiple of eight.
  PutI16(rec, 4, -2);
  PutU64(rec, 6, 0x0102030405060708ull);
  EXPECT_EQ(rec[0], 0x44);
  EXPECT_EQ(rec[3], 0x11);
  EXPECT_EQ(rec[4], 0xFE);
  EXPECT_EQ(rec[5], 0xFF);
  EXPECT_EQ(rec[6], 0x08);
  EXPECT_EQ(rec[13], 0x01);
  EXPECT_EQ(GetU32(rec, 0), 0x11223344u);
  EXPECT_EQ(GetI16(rec, 4), -2);
  EXPECT_EQ(GetU16(rec, 4), 0xFFFE);
  EXPECT_EQ(GetU64(rec, 6), 0x0102030405060708ull);
}

TEST(Bytes, CountedStringsCutToCapacity) {
  std::array<std::uint8_t, 8> rec{};
  // A capacity of 5 takes six bytes, the length at 0 and the characters at 1 to 5, so offset 6 is
  // the first byte past the field.
  PutStr(rec, 0, 5, "abcdefgh");
  EXPECT_EQ(rec[0], 5);
  EXPECT_EQ(GetStr(rec, 0, 5), "abcde");
  EXPECT_EQ(rec[6], 0);  // nothing written past the field
  rec[0] = 255;          // a damaged length byte reads only the field's own characters
  EXPECT_EQ(GetStr(rec, 0, 5), "abcde");
}

TEST(Bytes, StringAssignmentLeavesBytesBehindTheText) {
  std::array<std::uint8_t, 6> rec{};
  PutStr(rec, 0, 5, "hello");
  PutStr(rec, 0, 5, "hi");
  EXPECT_EQ(GetStr(rec, 0, 5), "hi");
  // "hi" replaces the length and offsets 1 and 2; offset 3 keeps the first "l" of "hello".
  EXPECT_EQ(rec[3], 'l');
}

// A layout for the field-map tests: every kind of move has a source here.
inline constexpr auto kOld = MakeLayout("Old", 24, {
    {0, 2, u16, "Count"},
    {2, 6, str(5), "Name"},
    {8, 4, u32, "Stamp"},
    {12, 2, i16, "Delta"},
    {14, 9, str(8), "Date"},
    {23, 1, u8, "Flag"},
});

inline constexpr auto kNew = MakeLayout("New", 40, {
    {0, 4, u32, "Count"},
    {4, 4, str(3), "Name"},
    {8, 8, i64, "Stamp"},
    {16, 4, i32, "Delta"},
    {20, 4, i32, "Day"},
    {24, 1, u8, "Flag"},
    {25, 2, u16, "Fixed"},
    {27, 4, i32, "Stamp32"},
    {31, 9, bytes(9), ""},
});

// Moves name the target offset first, then the source offset or the constant: `Str(4, 2)` fills
// the new Name at 4 from the old one at 2. The old Stamp at 8 feeds two targets, one of 64 and one
// of 32 bits.
inline constexpr auto kOldToNew = MakeFieldMap(kOld, kNew, {
    ZeroExtend(0, 0),
    Str(4, 2),
    DosToUnix(8, 8),
    SignExtend(16, 12),
    DateToJulian(20, 14),
    Copy(24, 23),
    Const(25, 513),
    DosToUnix(27, 8),
    Zero(31),
});

TEST(FieldMap, AppliesEveryKindOfMove) {
  std::array<std::uint8_t, 24> oldRec{};
  PutU16(oldRec, 0, 65535);
  PutStr(oldRec, 2, 5, "Tavrin");
  // The year counts from 1980, so 44 is 2024, and seconds are stored halved, so 15 is 30.
  PutU32(oldRec, 8, (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u);  // 2024-03-15 10:20:30
  PutI16(oldRec, 12, -7);
  PutStr(oldRec, 14, 8, "01/01/70");
  oldRec[23] = 9;
  std::array<std::uint8_t, 40> newRec;
  newRec.fill(0xAA);  // the map starts from zero whatever the buffer held
  kOldToNew.Apply(oldRec, newRec);
  EXPECT_EQ(GetU32(newRec, 0), 65535u);
  // The name is cut twice: "Tavri" fits the old field of five, and "Tav" the new one of three.
  EXPECT_EQ(GetStr(newRec, 4, 3), "Tav");
  EXPECT_EQ(GetI64(newRec, 8), 1710498030);
  EXPECT_EQ(GetI32(newRec, 16), -7);
  EXPECT_EQ(GetI32(newRec, 20), 2440588);
  EXPECT_EQ(newRec[24], 9);
  EXPECT_EQ(GetU16(newRec, 25), 513);
  EXPECT_EQ(GetI32(newRec, 27), 1710498030);
  for (std::size_t i = 31; i < 40; ++i) EXPECT_EQ(newRec[i], 0) << i;
}

TEST(FieldMap, LateDatesKeepTheFull64BitCountAndTheLowHalfIn32Bits) {
  std::array<std::uint8_t, 24> oldRec{};
  PutU32(oldRec, 8, (127u << 25) | (12u << 21) | (31u << 16));  // 2107-12-31 00:00:00
  std::array<std::uint8_t, 40> newRec{};
  kOldToNew.Apply(oldRec, newRec);
  const std::int64_t full = GetI64(newRec, 8);
  EXPECT_EQ(full, 4354732800);  // after 2038: positive, not wrapped
  // The count exceeds 2^32 = 4294967296, so the 32-bit field holds the remainder 59765504.
  EXPECT_EQ(GetU32(newRec, 27), static_cast<std::uint32_t>(full));
}

TEST(Layout, RealLayoutsKnowTheirFields) {
  // A wrong offset or size here stops the build; nothing is left to check at run time.
  static_assert(bases::kRecLastReadData.size == 16);
  static_assert(bases::kRecLastReadData["UserId"].offset == 4);
  static_assert(bases::kRecLastReadData["UserId"].size == 4);
  static_assert(bases::kRecFileIndexData.size == 8);
  static_assert(kNew.ElementAt(31).size == 9);
  constexpr auto arr = MakeLayout("Arr", 20, {{0, 20, 4 * str(4), ""}});
  // Four texts of capacity 4 take five bytes each, so offset 10 starts the third element.
  static_assert(arr.ElementAt(10).offset == 10 && arr.ElementAt(10).size == 5);
  SUCCEED();
}

inline constexpr auto kPatchLayout = MakeLayout("P", 20, {
    {0, 6, str(5), "A"},
    {6, 6, str(5), "B"},
    {12, 4, 4 * u8, ""},
    {16, 4, u32, "N"},
});
inline constexpr auto kPatch = MakePatch(kPatchLayout, {
    StrFrom(6, 0),
    Set(13, 50),
    ZeroRange(14, 2),
    Set(16, 1000),
});

TEST(Patch, ChangesOnlyTheNamedBytes) {
  std::array<std::uint8_t, 20> rec;
  rec.fill(7);
  PutStr(rec, 0, 5, "ab");
  kPatch.Apply(rec);
  EXPECT_EQ(GetStr(rec, 6, 5), "ab");
  EXPECT_EQ(rec[9], 7);  // behind the new text: untouched
  EXPECT_EQ(rec[12], 7);
  EXPECT_EQ(rec[13], 50);
  EXPECT_EQ(rec[14], 0);
  EXPECT_EQ(rec[15], 0);
  // The bytes held 7 before, so reading exactly 1000 shows that `Set` wrote all four of them.
  EXPECT_EQ(GetU32(rec, 16), 1000u);
}

}  // namespace
}  // namespace tav
