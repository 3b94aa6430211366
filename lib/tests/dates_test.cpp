/*
 * Checks the conversions between calendar dates, Julian days, date texts, packed DOS dates and
 * Unix seconds. Text cases come from two parameter tables; the packed dates are built by one
 * helper. Tests of local time take the offset from `RunUtcOffset` instead of assuming a zone, so
 * they hold wherever they run.
 */
#include <gtest/gtest.h>

#include "lib/dates.h"

namespace tav {
namespace {

TEST(Dates, JulianDay) {
  EXPECT_EQ(JulianDay(1970, 1, 1), 2440588);
  EXPECT_EQ(JulianDay(2000, 2, 29), 2451604);
  EXPECT_EQ(JulianDay(1999, 12, 31), 2451544);
}

struct DateCase {
  const char* text;
  std::int32_t julian;
};

class DateStrToJulianTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateStrToJulianTest, Converts) { EXPECT_EQ(DateStrToJulian(GetParam().text), GetParam().julian); }

// Two-digit years turn at 40: "01/01/40" is 1940 and "12/31/39" is 2039, the first and last days
// of the hundred-year window. The all-zero date gives 0 instead of a day number.
INSTANTIATE_TEST_SUITE_P(Cases, DateStrToJulianTest,
                         ::testing::Values(DateCase{"01/01/70", 2440588}, DateCase{"02/29/00", 2451604},
                                           DateCase{"12/31/99", 2451544}, DateCase{"01/01/40", 2429630},
                                           DateCase{"12/31/39", 2466154}, DateCase{"00/00/00", 0},
                                           DateCase{"", 0}));

struct IsDateCase {
  const char* text;
  bool isDate;
};

class IsDateStrTest : public ::testing::TestWithParam<IsDateCase> {};

TEST_P(IsDateStrTest, ExaminesMonthAndDayOnly) { EXPECT_EQ(IsDateStr(GetParam().text), GetParam().isDate); }

// "02/30/99" passes because the day is not matched to the month, and "12-31-ab" because separators
// and year are not examined.
INSTANTIATE_TEST_SUITE_P(Cases, IsDateStrTest,
                         ::testing::Values(IsDateCase{"12/31/99", true}, IsDateCase{"02/30/99", true},
                                           IsDateCase{"12-31-ab", true}, IsDateCase{"13/01/99", false},
                                           IsDateCase{"00/15/99", false}, IsDateCase{"01/32/99", false},
                                           IsDateCase{"", false}, IsDateCase{"-1/01/99", false}));

std::uint32_t Pack(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
  return PackDosDate(DosDateTime{static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                                 static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                                 static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s)});
}

TEST(Dates, DosToUnix) {
  // Month 0 steps back to December 1979 and day 0 to the day before its first, 32 days before
  // 1980-01-01.
  EXPECT_EQ(DosToUnix(0), 312768000);  // 1980, month 0, day 0: 1979-11-30
  EXPECT_EQ(DosToUnix(Pack(2024, 3, 15, 10, 20, 30)), 1710498030);
}

TEST(Dates, SecondCountsAfter2038StayPositiveIn64Bits) {
  const std::uint32_t late = Pack(2100, 1, 1, 0, 0, 0);
  EXPECT_EQ(DosToUnix64(late), 4102444800);
  // 4102444800 is above the signed 32-bit maximum; its low 32 bits read as signed are -192522496.
  EXPECT_EQ(DosToUnix(late), static_cast<std::int32_t>(static_cast<std::uint32_t>(4102444800)));
}

TEST(Dates, PackAndUnpackAgree) {
  // 31 seconds are stored as 15 units of two, which unpack to 30.
  const DosDateTime t = UnpackDosDate(Pack(2024, 3, 15, 10, 20, 31));
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 20);
  EXPECT_EQ(t.second, 30);  // two-second resolution
}

TEST(Dates, LocalDosTimesRoundTripThroughTheRunOffset) {
  const std::int64_t t = 1710498030;  // even seconds survive
  EXPECT_EQ(LocalDosToUnix(UnixToLocalDos(t)), t);
  // The odd second is dropped, not rounded up, so `t + 1` comes back as `t`.
  EXPECT_EQ(LocalDosToUnix(UnixToLocalDos(t + 1)), t);
  // Reading the local time as if it were UTC leaves exactly the zone offset as the difference.
  EXPECT_EQ(DosToUnix64(UnixToLocalDos(t)), t + RunUtcOffset());
}

TEST(Dates, CurrentDosDateIsNow) {
  // The DOS time must be taken first: the later clock reading then cannot be smaller. Packing may
  // drop one second, and the rest of the tolerance of 4 covers the time between the two calls.
  const std::int64_t now = LocalDosToUnix(CurrentDosDate());
  const std::int64_t real = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_LE(real - now, 4);
  EXPECT_GE(real - now, 0);
}

}  // namespace
}  // namespace tav
