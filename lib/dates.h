// Julian day numbers, MM/DD/YY date texts, packed DOS date-times and second
// counts.
//
// Second counts are local wall-clock readings counted as if they were UTC
// (86400 seconds a day, no zone shift). They are computed in 64 bits so a
// date after 2038 never turns negative; a 32-bit field keeps the low half.
// One UTC offset, the one in effect when the program starts, serves every
// local-time conversion of a run.
#pragma once

#include <cstdint>
#include <string_view>

namespace tav {

struct DosDateTime {
  std::uint16_t year, month, day, hour, minute, second;
};

std::int32_t JulianDay(std::int32_t year, std::int32_t month, std::int32_t day);
std::int64_t DateTimeToUnix64(const DosDateTime& t);
std::int32_t DateTimeToUnix(const DosDateTime& t);  // low 32 bits of DateTimeToUnix64
DosDateTime UnpackDosDate(std::uint32_t packed);
std::uint32_t PackDosDate(const DosDateTime& t);
std::int64_t DosToUnix64(std::uint32_t packed);
std::int32_t DosToUnix(std::uint32_t packed);  // low 32 bits of DosToUnix64
std::int32_t DateStrToJulian(std::string_view mmddyy);
bool IsDateStr(std::string_view mmddyy);
std::uint32_t CurrentDosDate();

// The run's UTC offset in seconds east of UTC, fixed at its first use.
std::int64_t RunUtcOffset();
// A file time (Unix seconds, UTC) as a packed local DOS date-time, and back.
std::uint32_t UnixToLocalDos(std::int64_t unixSeconds);
std::int64_t LocalDosToUnix(std::uint32_t packed);

}  // namespace tav
