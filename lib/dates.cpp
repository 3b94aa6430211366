/*
 * Converts between calendar fields, packed DOS values, day numbers and second counts. Packed
 * values are unpacked and counted through JulianDay; Unix times take the opposite path, through
 * CivilFromUnix and PackDosDate. Both local conversions use the one offset from RunUtcOffset,
 * added one way and subtracted the other, so they undo each other up to the packed form's
 * two-second steps.
 */
#include "lib/dates.h"

#include <ctime>

#include "lib/strings.h"

namespace tav {

// January and February count as months 10 and 11 of the year before, which puts the leap day at
// the year's end. (month * 153 + 2) / 5 is then the days before the month: 31 for April (month 1).
// 1 January 1970 gives 2440588, the number DateTimeToUnix64 subtracts.
std::int32_t JulianDay(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  month -= 3;
  return (month * 153 + 2) / 5 + day + 1721119 + ((year % 100) * 1461) / 4 + ((year / 100) * 146097) / 4;
}

std::int64_t DateTimeToUnix64(const DosDateTime& t) {
  const std::int64_t days = std::int64_t{JulianDay(t.year, t.month, t.day)} - 2440588;
  return days * 86400 + std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 + t.second;
}

std::int32_t DateTimeToUnix(const DosDateTime& t) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(DateTimeToUnix64(t)));
}

DosDateTime UnpackDosDate(std::uint32_t p) {
  return DosDateTime{static_cast<std::uint16_t>((p >> 25) + 1980), static_cast<std::uint16_t>((p >> 21) & 0x0F),
                     static_cast<std::uint16_t>((p >> 16) & 0x1F), static_cast<std::uint16_t>((p >> 11) & 0x1F),
                     static_cast<std::uint16_t>((p >> 5) & 0x3F), static_cast<std::uint16_t>((p & 0x1F) * 2)};
}

// The year has seven bits from 1980 and seconds are halved: 59 is stored as 29 and unpacks as 58.
std::uint32_t PackDosDate(const DosDateTime& t) {
  return (static_cast<std::uint32_t>(t.year - 1980) & 0x7F) << 25 | (std::uint32_t{t.month} & 0x0F) << 21 |
         (std::uint32_t{t.day} & 0x1F) << 16 | (std::uint32_t{t.hour} & 0x1F) << 11 |
         (std::uint32_t{t.minute} & 0x3F) << 5 | ((std::uint32_t{t.second} / 2) & 0x1F);
}

std::int64_t DosToUnix64(std::uint32_t packed) { return DateTimeToUnix64(UnpackDosDate(packed)); }

std::int32_t DosToUnix(std::uint32_t packed) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(DosToUnix64(packed)));
}

std::int32_t DateStrToJulian(std::string_view s) {
  const std::int64_t month = StrToInt(SubStr(s, 1, 2));
  const std::int64_t day = StrToInt(SubStr(s, 4, 2));
  std::int64_t year = StrToInt(SubStr(s, 7, 2));
  // All-zero fields mean no date and give 0 instead of a day number.
  if (month == 0 && day == 0 && year == 0) return 0;
  // Two-digit years from 40 up are 19xx, the others 20xx: 40 is 1940, 39 is 2039.
  year += year >= 40 ? 1900 : 2000;
  // Division truncates toward zero, so this is -1 for January and February and 0 for later months.
  const std::int64_t a = (month - 14) / 12;
  const std::int64_t jd = day - 32075 + (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
                          (3 * ((year + 4900 + a) / 100)) / 4;
  return static_cast<std::int32_t>(jd);
}

// Checks the month and day ranges only: 02/31/99 passes, and the year is not looked at.
bool IsDateStr(std::string_view s) {
  const auto month = static_cast<std::uint8_t>(StrToInt(SubStr(s, 1, 2)));
  const auto day = static_cast<std::uint8_t>(StrToInt(SubStr(s, 4, 2)));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::int64_t RunUtcOffset() {
  static const std::int64_t offset = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::int64_t>(local.tm_gmtoff);
  }();
  return offset;
}

namespace {

DosDateTime CivilFromUnix(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Before 1970 the remainder is negative: -1 gives day 0 and rest -1, corrected here to day -1
  // and second 86399.
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  // Civil date from a day count (Howard Hinnant's algorithm).
  const std::int64_t z = days + 719468;
  // Days now count from 1 March of year 0, in eras of 400 years or 146097 days; the adjustment
  // makes negative counts round down.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March, so 0 is March and 10 is January; January and February then belong to the
  // next calendar year.
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return DosDateTime{static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d),
                     static_cast<std::uint16_t>(rest / 3600), static_cast<std::uint16_t>(rest % 3600 / 60),
                     static_cast<std::uint16_t>(rest % 60)};
}

}  // namespace

std::uint32_t UnixToLocalDos(std::int64_t unixSeconds) {
  DosDateTime t = CivilFromUnix(unixSeconds + RunUtcOffset());
  // The packed form covers 1980 to 2107; times outside are pinned to its ends.
  if (t.year < 1980) t = DosDateTime{1980, 1, 1, 0, 0, 0};
  // 58 is the last second the packed form can hold.
  if (t.year > 2107) t = DosDateTime{2107, 12, 31, 23, 59, 58};
  return PackDosDate(t);
}

std::int64_t LocalDosToUnix(std::uint32_t packed) { return DosToUnix64(packed) - RunUtcOffset(); }

std::uint32_t CurrentDosDate() { return UnixToLocalDos(static_cast<std::int64_t>(std::time(nullptr))); }

}  // namespace tav
