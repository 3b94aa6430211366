// The lastread pointers of 1.12: each ".jlr" record of a message base named
// its user by the record number in "users.dat"; from 1.12 on it names the
// user by UserId, the first field of the user's record. Only the 4 bytes
// of that field change.
#include <cstdint>
#include <string>
#include <vector>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/fileops.h"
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
// new contents are streamed to a work name, which then replaces the file
// in one rename with its permission bits: a read or write error leaves the
// file as it was, and it is never half converted. A trailing partial
// record is carried as it is.
std::string UpdateLastReadFile(const std::string& name, const std::vector<std::int32_t>& userIds) {
  constexpr std::uint32_t kChunk = 4096 * kRecLastReadData.size;  // whole records
  RecordFile in(name);
  if (OpenRecords(in, 1) != kOk) return {};
  if (in.ByteSize() < kRecLastReadData.size) return {};
  const std::string work = name + ".tmp";
  RecordFile out(work);
  if (out.Create(1, ModeSource(name)) != kOk) return "ERROR WRITING " + name;
  std::vector<std::uint8_t> chunk(kChunk);
  std::string failure;
  for (;;) {
    std::uint32_t got = 0;
    if (in.ReadRecords(chunk.data(), kChunk, got) != kOk) {
      failure = "ERROR READING " + name;
      break;
    }
    if (got == 0) break;
    for (std::uint32_t at = 0; at + kRecLastReadData.size <= got; at += kRecLastReadData.size) {
      const Bytes record(chunk.data() + at, kRecLastReadData.size);
      PutI32(record, kLastReadUser.offset, UserIdOf(userIds, GetI32(record, kLastReadUser.offset)));
    }
    std::uint32_t put = 0;
    if (out.WriteRecords(chunk.data(), got, put) != kOk) {
      failure = "ERROR WRITING " + name;
      break;
    }
  }
  in.Close();
  if (out.Close() != kOk && failure.empty()) failure = "ERROR WRITING " + name;
  if (failure.empty() && ForceRename(work, name) != kOk) failure = "ERROR WRITING " + name;
  if (!failure.empty()) EraseFile(work);
  return failure;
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
