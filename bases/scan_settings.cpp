// The scan settings of 1.12 A37. Up to 1.12 A19 a base's scan file (".scn")
// is an array indexed by the user's record number in "users.dat"; from then
// on it holds one record per user of "users.dat", in its order, naming the
// user by UserId. Each scan file is rebuilt as ".newscn" and renamed over
// the old one; a user without a stored setting gets the base's defaults.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/dates.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/workers.h"
#include "users/users.h"

namespace tav {
namespace {

using namespace bases;

// A new record is built from the user's settings in the old form: the
// stored record, or one made of the base's defaults (see the Settle
// functions below).
inline constexpr auto kMsgScanA19ToA37 = MakeFieldMap(kRecScanDataA19Msg, kRecScanDataMsg, {
    SetByStep(0),        // UserId
    Copy(4, 0),          // ScanA
    Copy(5, 1),          // ScanB
});

inline constexpr auto kFileScanA19ToA37 = MakeFieldMap(kRecScanDataA19File, kRecScanDataFile, {
    SetByStep(0),        // UserId
    Copy(4, 0),          // Scan
    Copy(5, 1),          // ScanDate
});

constexpr layout::Field kMsgScanDefaultA = kRecMsgBaseDataA37["ScanDefaultA"];
constexpr layout::Field kMsgScanDefaultB = kRecMsgBaseDataA37["ScanDefaultB"];
constexpr layout::Field kFileScanDefault = kRecFileBaseDataA37["ScanDefault"];
constexpr layout::Field kOldScanA = kRecScanDataA19Msg["ScanA"];
constexpr layout::Field kOldScanB = kRecScanDataA19Msg["ScanB"];
constexpr layout::Field kOldScan = kRecScanDataA19File["Scan"];
constexpr layout::Field kOldScanDate = kRecScanDataA19File["ScanDate"];
constexpr layout::Field kNewMsgUserId = kRecScanDataMsg["UserId"];
constexpr layout::Field kNewFileUserId = kRecScanDataFile["UserId"];
static_assert(kMsgScanDefaultA.offset == 485 && kMsgScanDefaultB.offset == 486 && kFileScanDefault.offset == 454);
static_assert(kOldScanA.offset == 0 && kOldScanB.offset == 1 && kOldScan.offset == 0 && kOldScanDate.offset == 1);
static_assert(kNewMsgUserId.offset == 0 && kNewFileUserId.offset == 0);

// A default of 2 means "always" for a message base: it overrides what the
// user had stored.
constexpr std::uint8_t kScanAlways = 2;

// The largest old-form record, for the settings buffer.
constexpr std::uint32_t kOldScanMax = 5;
static_assert(kRecScanDataA19Msg.size <= kOldScanMax && kRecScanDataA19File.size <= kOldScanMax);

// How one kind of base rebuilds its scan files.
struct ScanKind {
  std::uint32_t oldSize;
  std::uint32_t newSize;
  std::string (*scanFile)(ConstBytes base, std::string_view extension);
  // Fills the user's old-form settings: `stored` is the user's old record,
  // or empty when the old scan file holds none for the user.
  void (*settle)(ConstBytes base, ConstBytes stored, std::uint32_t now, Bytes settings);
  void (*convert)(ConstBytes settings, Bytes newRecord);
  std::size_t userIdOffset;
  const char* listReadError;
};

// Each of the two settings is the stored one, or the base's default when
// none is stored or the default is 2.
std::uint8_t MsgSetting(std::uint8_t scanDefault, ConstBytes stored, std::size_t offset) {
  return scanDefault == kScanAlways || stored.empty() ? scanDefault : GetU8(stored, offset);
}

void SettleMsg(ConstBytes base, ConstBytes stored, std::uint32_t, Bytes settings) {
  PutU8(settings, kOldScanA.offset, MsgSetting(GetU8(base, kMsgScanDefaultA.offset), stored, kOldScanA.offset));
  PutU8(settings, kOldScanB.offset, MsgSetting(GetU8(base, kMsgScanDefaultB.offset), stored, kOldScanB.offset));
}

// A file base's default of 2 gives 1; the date of a user without a stored
// record is the run's current date.
void SettleFile(ConstBytes base, ConstBytes stored, std::uint32_t now, Bytes settings) {
  if (!stored.empty()) {
    CopyBytes(settings, 0, stored, 0, kRecScanDataA19File.size);
    return;
  }
  const std::uint8_t scanDefault = GetU8(base, kFileScanDefault.offset);
  PutU8(settings, kOldScan.offset, scanDefault == 2 ? 1 : scanDefault);
  PutU32(settings, kOldScanDate.offset, now);
}

std::string FileBaseScanFile(ConstBytes base, std::string_view extension) {
  return FileBaseFile(base, kFileBaseFileNameA37, extension);
}

const ScanKind kMsgScan{
    kRecScanDataA19Msg.size, kRecScanDataMsg.size, &MsgBaseFile, &SettleMsg,
    [](ConstBytes s, Bytes n) { kMsgScanA19ToA37.Apply(s, n); }, kNewMsgUserId.offset,
    "ERROR READING MBASES.DAT",
};

const ScanKind kFileScan{
    kRecScanDataA19File.size, kRecScanDataFile.size, &FileBaseScanFile, &SettleFile,
    [](ConstBytes s, Bytes n) { kFileScanA19ToA37.Apply(s, n); }, kNewFileUserId.offset,
    "ERROR READING FBASES.DAT",
};

// The whole records of the old scan file, read once: a file that is
// missing or cannot be opened holds none, and records past a read error
// count as missing, so those users get the defaults.
std::vector<std::uint8_t> ReadStoredSettings(const std::string& name, std::uint32_t recordSize) {
  std::vector<std::uint8_t> stored;
  RecordFile file(name);
  if (OpenRecords(file, recordSize) != kOk) return stored;
  stored.resize(static_cast<std::size_t>(file.Size()) * recordSize);
  std::uint32_t got = 0;
  if (!stored.empty()) file.ReadRecords(stored.data(), static_cast<std::uint32_t>(file.Size()), got);
  stored.resize(std::size_t{got} * recordSize);
  return stored;
}

enum class Rebuilt { Done, CannotCreate, Failed };

constexpr std::size_t kUsersPerChunk = 8192;
constexpr std::size_t kUsersPerThread = 1024;

// Rebuilds the scan file of one base. A write error removes the partial
// ".newscn": the base keeps its old scan file.
Rebuilt RebuildScanFile(const ScanKind& kind, ConstBytes base, const std::vector<std::int32_t>& userIds,
                        std::string& failure) {
  const std::string oldName = kind.scanFile(base, ".scn");
  const std::string newName = kind.scanFile(base, ".newscn");
  const std::vector<std::uint8_t> stored = ReadStoredSettings(oldName, kind.oldSize);
  const std::size_t storedCount = stored.size() / kind.oldSize;
  RecordFile newFile(newName);
  if (newFile.Create(kind.newSize, ModeSource(oldName)) != kOk) return Rebuilt::CannotCreate;
  const std::uint32_t now = CurrentDosDate();
  // The new records are built a chunk at a time, the users of a chunk
  // shared out among threads (each record depends on its own user only),
  // and written in one piece.
  std::vector<std::uint8_t> chunk(kUsersPerChunk * kind.newSize);
  const auto buildRecords = [&](std::size_t first, std::size_t begin, std::size_t end) {
    std::array<std::uint8_t, kOldScanMax> settings{};
    const Bytes settingsBytes(settings.data(), kind.oldSize);
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t n = first + i;
      const ConstBytes own = n < storedCount ? ConstBytes(stored).subspan(n * kind.oldSize, kind.oldSize) : ConstBytes();
      const Bytes recordBytes(&chunk[i * kind.newSize], kind.newSize);
      kind.settle(base, own, now, settingsBytes);
      kind.convert(settingsBytes, recordBytes);
      PutI32(recordBytes, kind.userIdOffset, userIds[n]);
    }
  };
  IoCode written = kOk;
  for (std::size_t first = 0; first < userIds.size() && written == kOk; first += kUsersPerChunk) {
    const std::size_t count = std::min(kUsersPerChunk, userIds.size() - first);
    ParallelForRanges(count, kUsersPerThread,
                      [&](std::size_t begin, std::size_t end) { buildRecords(first, begin, end); });
    std::uint32_t put = 0;
    written = newFile.WriteRecords(chunk.data(), static_cast<std::uint32_t>(count), put);
    if (written == kOk && put != count) written = kDiskWriteError;
  }
  const IoCode closed = newFile.Close();
  if (written != kOk || closed != kOk) {
    EraseFile(newName);
    failure = "ERROR WRITING " + newName;
    return Rebuilt::Failed;
  }
  EraseFile(oldName);
  RenameFile(newName, oldName);
  return Rebuilt::Done;
}

// Rebuilds the scan files of every base of `list` (not open: no bases).
// False, with `failure` set, when the step has to end.
bool RebuildScanFiles(RecordFile& list, const ScanKind& kind, const std::vector<std::int32_t>& userIds,
                      std::string& failure) {
  if (!list.IsOpen()) return true;
  const IoCode read = ForEachRecord(list, [&](ConstBytes base) {
    const Rebuilt r = RebuildScanFile(kind, base, userIds, failure);
    if (r == Rebuilt::CannotCreate) console::Line("CANNOT CREATE NEW SCAN FILE");
    return r != Rebuilt::Failed;
  });
  if (read != kOk) failure = kind.listReadError;
  return failure.empty();
}

// Opens a base list. A list that does not exist means no bases of its
// kind (the file stays closed); one that exists but cannot be opened ends
// the step.
bool OpenBaseList(RecordFile& list, std::uint32_t recordSize) {
  const IoCode c = OpenRecords(list, recordSize);
  return c == kOk || c == kNotFound;
}

}  // namespace

bool ConvertScanSettings() {
  console::Label("Updating Msg/File scan settings to 1.12 : ");
  // The status line stays unfinished when a file cannot be opened: the
  // driver's advice lines complete it.
  std::vector<std::int32_t> userIds;
  if (!LoadUserIds(userIds)) return false;
  RecordFile msgBases(DataFile("mbases.dat"));
  RecordFile fileBases(DataFile("fbases.dat"));
  if (!OpenBaseList(msgBases, kRecMsgBaseDataA37.size) || !OpenBaseList(fileBases, kRecFileBaseDataA37.size))
    return false;
  std::string failure;
  if (!RebuildScanFiles(msgBases, kMsgScan, userIds, failure) ||
      !RebuildScanFiles(fileBases, kFileScan, userIds, failure)) {
    console::Line(failure);
    return false;
  }
  console::Line("OK");
  return true;
}

}  // namespace tav
