// The lastread pointers of 1.12: each ".jlr" record of a message base named
// its user by the record number in "users.dat"; from 1.12 on it names the
// user by UserId, the first field of the user's record. The files are
// updated in place; only the 4 bytes of that field change.
#include <cstdint>
#include <string>
#include <vector>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/prefix.h"
#include "users/users.h"

namespace tav {
namespace {

using namespace bases;

constexpr layout::Field kLastReadUser = kRecLastReadData["UserId"];
static_assert(kLastReadUser.offset == 4 && kLastReadUser.size == 4);

constexpr std::int32_t kNoUser = -1;

// The UserId of user record `userNumber` (the first is 1), or -1 when
// "users.dat" has no whole record of that number.
std::int32_t UserIdOf(const std::vector<std::int32_t>& userIds, std::int32_t userNumber) {
  if (userNumber < 1 || static_cast<std::size_t>(userNumber) > userIds.size()) return kNoUser;
  return userIds[static_cast<std::size_t>(userNumber) - 1];
}

// Rewrites one lastread file; empty, or the error text. A file that does
// not exist or cannot be opened belongs to a base without lastreads. The
// whole file is read before anything is written, so a read error leaves it
// as it was. A trailing partial record is left alone.
std::string UpdateLastReadFile(const std::string& name, const std::vector<std::int32_t>& userIds) {
  RecordFile file(name);
  if (OpenRecords(file, kRecLastReadData.size) != kOk) return {};
  const auto count = static_cast<std::uint32_t>(file.Size());
  if (count == 0) return {};
  std::vector<std::uint8_t> records(std::size_t{count} * kRecLastReadData.size);
  if (file.ReadExactly(records.data(), count) != kOk) return "ERROR READING " + name;
  for (std::size_t at = 0; at < records.size(); at += kRecLastReadData.size) {
    const Bytes record(records.data() + at, kRecLastReadData.size);
    PutI32(record, kLastReadUser.offset, UserIdOf(userIds, GetI32(record, kLastReadUser.offset)));
  }
  std::uint32_t written = 0;
  IoCode c = file.Seek(0);
  if (c == kOk) c = file.WriteRecords(records.data(), count, written);
  const IoCode closed = file.Close();
  if (c != kOk || closed != kOk) return "ERROR WRITING " + name;
  return {};
}

}  // namespace

void ConvertLastRead() {
  console::Label("Updating Lastread pointers: 1.10 -> 1.12 : ");
  RecordFile msgBases(DataFile("mbases.dat"));
  const IoCode opened = OpenRecords(msgBases, kRecMsgBaseDataA37.size);
  if (opened != kOk) {
    // Without a message base list there is nothing to convert.
    console::Line(opened == kNotFound ? "DONE" : "UNABLE TO OPEN MBASES.DAT");
    return;
  }
  // Read once: an unreadable "users.dat" leaves the list empty, and every
  // pointer then names no user (-1), as a failed lookup of each would.
  std::vector<std::int32_t> userIds;
  if (!LoadUserIds(userIds)) userIds.clear();
  std::string failure;
  const IoCode read = ForEachRecord(msgBases, [&](ConstBytes msgBase) {
    failure = UpdateLastReadFile(MsgBaseFile(msgBase, ".jlr"), userIds);
    return failure.empty();
  });
  if (read != kOk) failure = "ERROR READING MBASES.DAT";
  console::Line(failure.empty() ? "DONE" : failure);
}

}  // namespace tav
