// Lookups of users in "users.dat" for the conversions of other files.
#include <vector>

#include "lib/bytes.h"
#include "lib/prefix.h"
#include "lib/recfile.h"
#include "users/layouts.h"
#include "users/users.h"

namespace tav {

// Looks up users by number, or gathers their ids in one pass, each call opening users.dat for
// itself. The two pairs of constants must stay equal: buffers use the public size, field offsets
// come from the layout.
static_assert(users::kUserSize == kUserRecordSize && users::kPasswordSize == kPasswordRecordSize);

bool GetUserRecord(std::int32_t userNumber, std::span<std::uint8_t, kUserRecordSize> record) {
  RecordFile file(DataFile("users.dat"));
  if (!RetryReset(file, kUserRecordSize, kOpenReadWriteShared)) return false;
  // Positions start at 0: user 3 is position 2.
  const bool ok = RetrySeek(file, userNumber - 1) && RetryReadRecord(file, record.data());
  file.Close();
  return ok;
}

bool LoadUserIds(std::vector<std::int32_t>& ids) {
  ids.clear();
  RecordFile file(DataFile("users.dat"));
  if (!RetryReset(file, kUserRecordSize, kOpenReadWriteShared)) return false;
  std::vector<std::uint8_t> record(kUserRecordSize);
  ids.reserve(static_cast<std::size_t>(file.Size()));
  while (!file.Eof()) {
    if (file.ReadRecord(record.data()) != kOk) {
      // Drops ids already read, so no partial list gets out.
      ids.clear();
      return false;
    }
    ids.push_back(GetI32(record, users::kUserId));
  }
  file.Close();
  return true;
}

}  // namespace tav
