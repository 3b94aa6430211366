// User records: the lookup other steps use to fetch one user by number.
#pragma once

#include <cstdint>
#include <span>

namespace tav {

inline constexpr std::uint32_t kUserRecordSize = 1536;

// Reads record `userNumber` (the first is 1) of "users.dat" in the data
// directory into `record`, in whatever layout the file is at the moment
// (callers read only UserId, the first 4 bytes). True only when the file
// opened, the position was reached and a whole record was read. Opens and
// closes the file on every call; conversions that look up many users read
// the UserIds once instead (LoadUserIds).
bool GetUserRecord(std::int32_t userNumber, std::span<std::uint8_t, kUserRecordSize> record);

}  // namespace tav
