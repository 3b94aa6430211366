// User records: the lookups other steps use, and the password record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tav {

inline constexpr std::uint32_t kUserRecordSize = 1536;
inline constexpr std::uint32_t kPasswordRecordSize = 101;

// Reads record `userNumber` (the first is 1) of "users.dat" in the data
// directory into `record`, in whatever layout the file is at the moment
// (callers read only UserId, the first 4 bytes). True only when the file
// opened, the position was reached and a whole record was read. Opens and
// closes the file on every call; conversions that look up many users read
// the UserIds once instead (LoadUserIds).
bool GetUserRecord(std::int32_t userNumber, std::span<std::uint8_t, kUserRecordSize> record);

// The UserId of every whole record of "users.dat", in file order: ids[n - 1]
// belongs to user number n. Reads the file once. False (and `ids` empty)
// when the file cannot be opened or a read fails.
bool LoadUserIds(std::vector<std::int32_t>& ids);

// Fills `record` as a kind-0 password record: all zero, then the text in
// upper case ("a" to "z" only) from byte 1 on, at most 100 characters.
void BuildPasswordRecord(std::string_view password, std::span<std::uint8_t, kPasswordRecordSize> record);

}  // namespace tav
