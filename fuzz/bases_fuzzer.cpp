// The message and file base conversions, which only their steps reach:
// ConvertFileBases, ConvertMsgBases, ConvertLastRead, CreateFileIndexes,
// ConvertScanSettings and ConvertFileDatabase, each on a small installation
// built from the input: the base lists (names chosen from a few or taken
// from the input, kept relative), "users.dat", and each base's own files
// holding input bytes, any of them missing or a directory or FIFO instead.
// What the step leaves is compared with a model of the step written from
// its rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "bases/layouts.h"
#include "bases/steps.h"
#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "lib/dates.h"

namespace tav::fuzz {
namespace {

using namespace bases;

// Length of one "users.dat" record. The model reads just the first four bytes of each, the user's
// id.
constexpr std::uint32_t kUserSize = 1536;
const layout::Field kMsgFileName = kRecMsgBaseDataA37["FileName"];
const layout::Field kMsgPath = kRecMsgBaseDataA37["Path"];
const layout::Field kFileFileNameA37 = kRecFileBaseDataA37["FileName"];
const layout::Field kFileFileNameA39 = kRecFileBaseDataA39["FileName"];
const layout::Field kFilePathA39 = kRecFileBaseDataA39["Path"];

std::string Text(const Record& rec, const layout::Field& f) { return ref::Text(rec.data() + f.offset, f.type.capacity); }
std::string Text(const Record& rec, std::uint32_t offset, std::uint32_t capacity) {
  return ref::Text(rec.data() + offset, capacity);
}
// File names are cut at 255 characters, the most a single length byte can count, so the model must
// cut its joined paths at the same place to name the same file.
std::string Cut(std::string s) { return s.size() > 255 ? s.substr(0, 255) : s; }
// Changes ASCII letters alone and ignores the locale. Bytes above 127 stay as they are, which
// matters because the result goes into the index checksums.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// ---- building the installation ----------------------------------------------

// A name field: one of `choices`, or the input's own bytes (with a length
// byte of 255 at times). Input bytes stay relative and lose their NUL
// bytes, so the harness and the program name the same file.
void ChooseText(FuzzedDataProvider& in, Record& rec, const layout::Field& f, const std::vector<std::string>& choices) {
  // With three choices the remainder runs from 0 to 4: 0-2 take a ready name, 3 keeps the input's
  // bytes, and 4 also forces the length byte to 255.
  const std::size_t pick = in.ConsumeIntegral<std::uint8_t>() % (choices.size() + 2);
  std::uint8_t* field = rec.data() + f.offset;
  if (pick < choices.size()) {
    // The whole field is cleared first, so that no input bytes remain behind a short name.
    std::fill(field, field + f.size, 0);
    ref::Assign(field, f.type.capacity, choices[pick]);
    return;
  }
  if (pick == choices.size() + 1) field[0] = 255;
  // Starts at 1 to leave the length byte alone: a zero there is a valid empty name.
  for (std::uint32_t i = 1; i < f.size; ++i)
    if (field[i] == 0) field[i] = '_';
  KeepPathRelative(field, f.type.capacity);
}

Record BaseRecord(FuzzedDataProvider& in, std::uint32_t size) {
  // ConsumeBytes returns fewer bytes once the input runs out. The resize fills up with zeros, so
  // every field offset used later lies inside the record.
  Record rec = in.ConsumeBytes<std::uint8_t>(size);
  rec.resize(size, 0);
  return rec;
}

// Two names differ in case alone, and with so few to pick from, bases often share a name and
// therefore their files.
const std::vector<std::string> kBaseNames = {"general", "sysops", "GENERAL"};
// The path is joined to the name without adding a slash: "msgs" and "general" give
// "msgsgeneral.jlr" in the working directory, while "msgs/" puts the file into the directory made
// by Prepare.
const std::vector<std::string> kMsgPaths = {"msgs/", "", "msgs"};
const std::vector<std::string> kFilesPaths = {"files/", "", "files"};

Record MsgBase(FuzzedDataProvider& in) {
  Record rec = BaseRecord(in, kRecMsgBaseDataA37.size);
  ChooseText(in, rec, kMsgFileName, kBaseNames);
  ChooseText(in, rec, kMsgPath, kMsgPaths);
  return rec;
}

Record FileBaseA37(FuzzedDataProvider& in) {
  Record rec = BaseRecord(in, kRecFileBaseDataA37.size);
  ChooseText(in, rec, kFileFileNameA37, kBaseNames);
  // This path is not picked from a list because the model finds the files of an A37 file base
  // under "data/" by FileName alone. It still has to be kept relative.
  KeepPathRelative(rec, kRecFileBaseDataA37["Path"]);
  return rec;
}

Record FileBaseA39(FuzzedDataProvider& in) {
  Record rec = BaseRecord(in, kRecFileBaseDataA39.size);
  ChooseText(in, rec, kFileFileNameA39, kBaseNames);
  ChooseText(in, rec, kFilePathA39, kFilesPaths);
  return rec;
}

std::vector<Record> Bases(FuzzedDataProvider& in, Record (*make)(FuzzedDataProvider&)) {
  std::vector<Record> bases(in.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (Record& b : bases) b = make(in);
  return bases;
}

// The files of an installation as the model sees them: the regular files'
// bytes by name; other names are missing, directories or FIFOs.
struct Files {
  std::map<std::string, std::string> bytes;
  // Holds every name that was placed, including those placed as Missing, so an entry here does not
  // mean that something is on the disk.
  std::map<std::string, Standing> standing;
  std::set<std::string> gone;  // names the step must have removed

  void Place(const std::string& path, Standing s, std::string content) {
    Trace("place " + Describe(path) + " as " + std::to_string(static_cast<int>(s)) + ", " +
          std::to_string(content.size()) + " bytes" + (standing.count(path) != 0 ? " (there already)" : ""));
    // The first placement wins, even if it was Missing: a second base of that name then does not
    // bring the file into being.
    if (standing.count(path) != 0) return;  // two bases of one name share their files
    standing[path] = s;
    PlaceInput(path, s, content);
    if (s == Standing::File) bytes[path] = std::move(content);
  }
  bool Regular(const std::string& path) const { return bytes.count(path) != 0; }
  // Every regular file as the model says: checked against the disk.
  void ExpectOnDisk(const std::string& step) const {
    // Covers the inputs too, so a step that damages "users.dat" or a base list fails here even if
    // its own output is right.
    for (const auto& [path, content] : bytes) {
      std::string got;
      Expect(ReadFile(path, got), step + ": " + path + " is gone");
      if (got != content) {
        ExpectRecord(step + ": " + path, Record(content.begin(), content.end()), Record(got.begin(), got.end()));
      }
    }
    for (const std::string& path : gone) Expect(!IsFile(path), step + " left " + Describe(path) + " behind");
  }
};

void PlaceList(Files& files, const std::string& path, Standing s, const std::vector<Record>& records) {
  files.Place(path, s, Concat(records));
}

std::vector<std::int32_t> UserIds(const Files& files) {
  std::vector<std::int32_t> ids;
  const auto it = files.bytes.find("data/users.dat");
  // A users file that is missing or not a regular file gives no ids. The caller then decides what
  // that means: lastread pointers all become -1, while the scan settings step must fail.
  if (it == files.bytes.end()) return ids;
  // An unfinished record at the end is dropped. The id of user number n, counted from 1, ends up
  // at ids[n - 1].
  for (const Record& r : WholeRecords(it->second, kUserSize))
    ids.push_back(static_cast<std::int32_t>(ref::Unsigned(r.data(), 4)));
  return ids;
}

void Prepare() {
  FreshCase();
  // The model spells these directories out in its file names, so changing one here means changing
  // MsgBaseFile's and FileBaseFile's callers and helpers as well.
  UsePaths("data/", "sys/");
  MakeDirs("data");
  MakeDirs("msgs");
  MakeDirs("files");
}

// ---- the base lists of 1.12 A39 ----------------------------------------------

// One property of the new record stated by the conversion tables.
struct Fact {
  enum Kind { SameText, SameBytes, Widened, DosTime, Zeros } kind;
  // Offsets are into the new and the old record. SameBytes and Zeros use size, SameText uses the
  // two capacities, and Widened and DosTime ignore all three because their widths are fixed in
  // ExpectFact.
  std::uint32_t to, from, size, toCapacity, fromCapacity;
};

// The name at offset 2 grows from 40 to 60 characters, so the text after it moves from 43 to 63.
// Each later row carries the sum of such shifts, and its numbers must follow any change of layout.
const std::vector<Fact> kFileBaseFacts = {
    {Fact::SameBytes, 0, 0, 2, 0, 0},     {Fact::SameText, 2, 2, 0, 60, 40},     {Fact::SameText, 63, 43, 0, 60, 60},
    {Fact::SameText, 124, 104, 0, 40, 40}, {Fact::Zeros, 393, 0, 31, 0, 0},     {Fact::SameText, 424, 373, 0, 80, 80},
    {Fact::SameBytes, 505, 454, 1, 0, 0}, {Fact::DosTime, 510, 459, 4, 0, 0},   {Fact::SameText, 515, 464, 0, 40, 30},
    {Fact::Zeros, 556, 0, 84, 0, 0},
};

// Fields are reordered here, not just shifted: the two bytes at old offset 554 come first in the
// new record, and the name that used to be at 0 follows them at 2.
const std::vector<Fact> kMsgBaseFacts = {
    {Fact::SameBytes, 0, 554, 2, 0, 0},   {Fact::SameText, 2, 0, 0, 60, 40},     {Fact::SameText, 138, 116, 0, 40, 40},
    {Fact::SameText, 179, 157, 0, 80, 80}, {Fact::SameText, 356, 366, 0, 30, 30}, {Fact::SameText, 387, 335, 0, 30, 30},
    {Fact::Zeros, 418, 0, 31, 0, 0},      {Fact::SameBytes, 506, 485, 2, 0, 0},  {Fact::Widened, 508, 487, 4, 0, 0},
    {Fact::DosTime, 581, 560, 4, 0, 0},   {Fact::Zeros, 632, 0, 136, 0, 0},
};

void ExpectFact(const std::string& what, const Fact& f, const Record& old, const Record& rec) {
  bool ok = true;
  switch (f.kind) {
    case Fact::SameText:
      // The old text is cut to the new capacity. In the present rows the new field is at least as
      // long as the old one, so the cut takes effect only if a shrinking field is added.
      ok = Text(rec, f.to, f.toCapacity) == Text(old, f.from, f.fromCapacity).substr(0, f.toCapacity);
      break;
    case Fact::SameBytes:
      ok = std::equal(rec.begin() + f.to, rec.begin() + f.to + f.size, old.begin() + f.from);
      break;
    case Fact::Widened:
      // The old two bytes are unsigned: FFFF must become 65535, with the upper two new bytes zero,
      // and not -1.
      ok = ref::Unsigned(rec.data() + f.to, 4) == ref::Unsigned(old.data() + f.from, 2);
      break;
    case Fact::DosTime:
      // The conversion yields 64 bits but the new field has four, so just the low 32 bits are
      // compared.
      ok = ref::Unsigned(rec.data() + f.to, 4) ==
           (static_cast<std::uint64_t>(ref::DosToUnix64(static_cast<std::uint32_t>(ref::Unsigned(old.data() + f.from, 4)))) &
            0xFFFFFFFFu);
      break;
    case Fact::Zeros:
      ok = std::all_of(rec.begin() + f.to, rec.begin() + f.to + f.size, [](std::uint8_t b) { return b == 0; });
      break;
  }
  if (!ok) Finding(what + ": the field at new offset " + std::to_string(f.to) + " is wrong");
}

void CheckBaseList(FuzzedDataProvider& in, bool fileBases) {
  Prepare();
  const std::string name = fileBases ? "fbases" : "mbases";
  const std::uint32_t oldSize = fileBases ? kRecFileBaseDataA37.size : kRecMsgBaseDataA37.size;
  const std::uint32_t newSize = fileBases ? kRecFileBaseDataA39.size : kRecMsgBaseDataA39.size;
  const Standing standing = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  // Takes everything that is left, so any further value drawn from the input has to be consumed
  // before this line.
  const std::string list = in.ConsumeRemainingBytesAsString();
  PlaceInput("data/" + name + ".dat", standing, list);
  bool ok = false;
  const std::string out = Captured([&] { ok = fileBases ? ConvertFileBases() : ConvertMsgBases(); });
  const std::string step = fileBases ? "ConvertFileBases" : "ConvertMsgBases";
  const std::string label = fileBases ? "Updating File Base records to 1.12 : " : "Updating Message Base records to 1.12 : ";
  // A missing list is a success with its own message, while a directory or FIFO is a failure.
  // Neither may leave a ".new" list.
  if (standing != Standing::File) {
    const bool missing = standing == Standing::Missing;
    Expect(ok == missing && out == label + (missing ? "No database found\n" : "UNABLE TO OPEN " + Upper(name) + ".DAT\n"),
           step + " printed \"" + Describe(out) + "\"");
    Expect(!IsFile("data/" + name + ".new"), step + " left a .new list without an old one");
    return;
  }
  Expect(ok && out == label + "Success\n", step + " printed \"" + Describe(out) + "\"");
  Expect(ReadFileOr("data/" + name + ".dat") == list, step + " changed the old list");
  const std::string fresh = ReadFileOr("data/" + name + ".new");
  const std::vector<Record> olds = WholeRecords(list, oldSize);
  // The loop below indexes news by the old record number and relies on this match. A list of two
  // and a half old records must give exactly two new ones.
  Expect(fresh.size() == olds.size() * newSize, step + ": not one new record per whole old record");
  const std::vector<Record> news = WholeRecords(fresh, newSize);
  for (std::size_t i = 0; i < olds.size(); ++i) {
    const std::string what = step + ", record " + std::to_string(i + 1);
    if (fileBases) {
      ExpectCleanStrings(what, kRecFileBaseDataA39, news[i]);
    } else {
      ExpectCleanStrings(what, kRecMsgBaseDataA39, news[i]);
    }
    for (const Fact& f : fileBases ? kFileBaseFacts : kMsgBaseFacts) ExpectFact(what, f, olds[i], news[i]);
  }
}

// ---- lastread pointers ---------------------------------------------------------

std::string MsgBaseFile(const Record& base, const std::string& extension) {
  // A message base keeps its files under its own Path, whereas FileBaseFile always looks in
  // "data/".
  return Cut(Text(base, kMsgPath) + Text(base, kMsgFileName) + extension);
}

std::string FileBaseFile(const Record& base, const layout::Field& fileName, const std::string& extension) {
  return Cut("data/" + Text(base, fileName) + extension);
}

std::string ConvertedLastReads(const std::string& bytes, const std::vector<std::int32_t>& ids) {
  std::string out = bytes;
  // Records are 16 bytes long with the user number at offset 4. An unfinished record at the end is
  // left as it is.
  for (std::size_t at = 0; at + 16 <= out.size(); at += 16) {
    auto* rec = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const auto number = static_cast<std::int32_t>(ref::Unsigned(rec + 4, 4));
    // Turns a record number counted from 1 into that user's id. With ids 7 and 12, number 2
    // becomes 12, while 0, 3 and negative numbers become -1. The test for at least 1 comes first
    // because the cast would turn a negative number into a huge one.
    const std::int32_t id = number >= 1 && static_cast<std::size_t>(number) <= ids.size() ? ids[number - 1] : -1;
    ref::Store(rec + 4, 4, static_cast<std::uint32_t>(id));
  }
  return out;
}

void CheckLastRead(FuzzedDataProvider& in) {
  Prepare();
  Files files;
  files.Place("data/users.dat", StandingFrom(in.ConsumeIntegral<std::uint8_t>()), in.ConsumeRandomLengthString(5000));
  const Standing listStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const std::vector<Record> bases = Bases(in, &MsgBase);
  PlaceList(files, "data/mbases.dat", listStanding, bases);
  for (const Record& b : bases)
    files.Place(MsgBaseFile(b, ".jlr"), StandingFrom(in.ConsumeIntegral<std::uint8_t>()), in.ConsumeRandomLengthString(400));
  const std::vector<std::int32_t> ids = UserIds(files);
  const std::string out = Captured([] { ConvertLastRead(); });
  const std::string label = "Updating Lastread pointers: 1.10 -> 1.12 : ";
  const bool listed = listStanding == Standing::File;
  // A missing list still ends in "DONE"; just a list that exists and cannot be opened gives the
  // error.
  const std::string result = listed || listStanding == Standing::Missing ? "DONE" : "UNABLE TO OPEN MBASES.DAT";
  Expect(out == label + result + "\n", "ConvertLastRead printed \"" + Describe(out) + "\"");
  if (listed)
    for (const Record& b : bases) {
      const std::string jlr = MsgBaseFile(b, ".jlr");
      // The result goes back into the model at once, because two bases sharing a file convert it
      // twice. With ids 2 and 5, number 1 becomes 2 in the first pass and 5 in the second.
      if (files.Regular(jlr)) files.bytes[jlr] = ConvertedLastReads(files.bytes[jlr], ids);
    }
  files.ExpectOnDisk("ConvertLastRead");
}

// ---- list indexes -----------------------------------------------------------------

std::string IndexOf(const std::string& list) {
  std::string index;
  // One 8-byte entry per list record, in list order, so an entry's position gives the record.
  // Names that differ only in ASCII case get the same entry.
  for (const Record& r : WholeRecords(list, kRecFileListDataA47.size)) {
    std::uint8_t entry[8];
    ref::Store(entry, 8, ref::Crc64(Upper(Text(r, 0, 70))));
    index.append(reinterpret_cast<const char*>(entry), 8);
  }
  return index;
}

void CheckFileIndexes(FuzzedDataProvider& in) {
  Prepare();
  Files files;
  const Standing listStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const std::vector<Record> bases = Bases(in, &FileBaseA37);
  PlaceList(files, "data/fbases.dat", listStanding, bases);
  for (const Record& b : bases) {
    files.Place(FileBaseFile(b, kFileFileNameA37, ".dir"), StandingFrom(in.ConsumeIntegral<std::uint8_t>()),
                in.ConsumeRandomLengthString(1500));
    const Standing index = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
    // A missing index is not recorded, because the check after the run takes any recorded name
    // that is not a regular file for one that cannot be created.
    if (index != Standing::Missing) files.Place(FileBaseFile(b, kFileFileNameA37, ".dfx"), index, "stale index");
  }
  const std::string out = Captured([] { CreateFileIndexes(); });
  // The message is the same for every standing of the list, even when it cannot be opened.
  Expect(out == "Creating filebase list indexes           : DONE\n", "CreateFileIndexes printed \"" + Describe(out) + "\"");
  if (listStanding == Standing::File)
    for (const Record& b : bases) {
      const std::string list = FileBaseFile(b, kFileFileNameA37, ".dir");
      const std::string index = FileBaseFile(b, kFileFileNameA37, ".dfx");
      // Without a regular ".dir" the model leaves the index alone, so a stale one has to survive
      // unchanged.
      if (!files.Regular(list)) continue;
      if (files.standing.count(index) != 0 && !files.Regular(index)) continue;  // cannot be created
      files.bytes[index] = IndexOf(files.bytes[list]);
    }
  files.ExpectOnDisk("CreateFileIndexes");
}

// ---- scan settings ------------------------------------------------------------------

// A scan file rebuilt for the users `ids` from its old records `stored`.
std::string RebuiltScan(bool fileBase, const Record& base, const std::string& stored, const std::vector<std::int32_t>& ids,
                        std::uint32_t now) {
  // An old file base record is a flag and a four-byte date, and an old message base record is two
  // flags. The new ones put the four-byte user id in front, giving 9 and 6 bytes.
  const std::uint32_t oldSize = fileBase ? 5 : 2;
  const std::vector<Record> olds = WholeRecords(stored, oldSize);
  std::string out;
  // The users set the number of records, not the old file. Old record n belongs to user n; surplus
  // old records are dropped, and users without one get the defaults.
  for (std::size_t n = 0; n < ids.size(); ++n) {
    Record rec(fileBase ? 9 : 6, 0);
    ref::Store(rec.data(), 4, static_cast<std::uint32_t>(ids[n]));
    const bool has = n < olds.size();
    if (fileBase) {
      const std::uint8_t scanDefault = base[454];
      // A default of 2 becomes 1, but just for users without a record; a stored flag is kept
      // whatever the default is.
      rec[4] = has ? olds[n][0] : (scanDefault == 2 ? 1 : scanDefault);
      ref::Store(rec.data() + 5, 4, has ? ref::Unsigned(olds[n].data() + 1, 4) : now);
    } else {
      for (int k = 0; k < 2; ++k) {
        const std::uint8_t scanDefault = base[485 + static_cast<std::size_t>(k)];
        // Here a default of 2 overrides the stored flag as well: stored 0 with default 2 gives 2,
        // but stored 0 with default 1 stays 0.
        rec[4 + static_cast<std::size_t>(k)] = scanDefault == 2 || !has ? scanDefault : olds[n][static_cast<std::size_t>(k)];
      }
    }
    out.append(rec.begin(), rec.end());
  }
  return out;
}

void CheckScanSettings(FuzzedDataProvider& in) {
  Prepare();
  Files files;
  const Standing usersStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  files.Place("data/users.dat", usersStanding, in.ConsumeRandomLengthString(5000));
  // Index 0 is the message bases and index 1 the file bases, here and in every loop over kind.
  // Message bases come first, which is also the order of the expected messages.
  Standing listStanding[2];
  std::vector<Record> bases[2];
  for (int kind = 0; kind < 2; ++kind) {
    listStanding[kind] = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
    bases[kind] = Bases(in, kind == 0 ? &MsgBase : &FileBaseA37);
    PlaceList(files, kind == 0 ? "data/mbases.dat" : "data/fbases.dat", listStanding[kind], bases[kind]);
  }
  const auto scanName = [](int kind, const Record& b, const std::string& ext) {
    return kind == 0 ? MsgBaseFile(b, ext) : FileBaseFile(b, kFileFileNameA37, ext);
  };
  for (int kind = 0; kind < 2; ++kind)
    for (const Record& b : bases[kind]) {
      files.Place(scanName(kind, b, ".scn"), StandingFrom(in.ConsumeIntegral<std::uint8_t>()), in.ConsumeRandomLengthString(60));
      // A directory in the way of the work file: the base keeps its old file.
      if (in.ConsumeIntegral<std::uint8_t>() % 8 == 0) files.Place(scanName(kind, b, ".newscn"), Standing::Directory, "");
    }
  const std::vector<std::int32_t> ids = UserIds(files);
  const std::uint32_t before = CurrentDosDate();
  bool ok = false;
  const std::string out = Captured([&] { ok = ConvertScanSettings(); });
  const std::uint32_t after = CurrentDosDate();
  std::string want = "Updating Msg/File scan settings to 1.12 : ";
  // The users file has to be there, while either base list may be missing. If this fails, the
  // expected output stops right after the label, without a newline.
  const bool opened = usersStanding == Standing::File &&
                      (listStanding[0] == Standing::File || listStanding[0] == Standing::Missing) &&
                      (listStanding[1] == Standing::File || listStanding[1] == Standing::Missing);
  // The current date of users without settings: the step reads the clock
  // once per base, so a date change while it runs shows as either value.
  for (int kind = 0; kind < 2 && opened; ++kind) {
    if (listStanding[kind] != Standing::File) continue;
    for (const Record& b : bases[kind]) {
      const std::string scn = scanName(kind, b, ".scn");
      const std::string work = scanName(kind, b, ".newscn");
      const std::size_t slash = work.rfind('/');
      // A path taken from the input may name a directory that does not exist, and then the work
      // file cannot be created. A name without a slash lies in the working directory, which is
      // there.
      const bool parentThere = slash == std::string::npos || IsDir(work.substr(0, slash));
      const bool blocked = files.standing.count(work) != 0 && files.standing[work] != Standing::File;
      if (blocked || !parentThere) {
        // The refusal affects this base alone: its old scan file must stay unchanged, the next
        // base is still converted, and the step still ends with "OK".
        want += "CANNOT CREATE NEW SCAN FILE\n";
        continue;
      }
      const std::string stored = files.Regular(scn) ? files.bytes[scn] : std::string();
      std::string rebuilt = RebuiltScan(kind == 1, b, stored, ids, before);
      if (before != after && kind == 1) {
        const std::string other = RebuiltScan(true, b, stored, ids, after);
        // Tries the later date only when the clock moved during the run, and looks at whichever
        // file holds the result: the work file if a directory has taken the final name.
        if (ReadFileOr(files.standing[scn] == Standing::Directory ? work : scn) == other) rebuilt = other;
      }
      if (files.standing.count(scn) != 0 && files.standing[scn] == Standing::Directory) {
        files.bytes[work] = rebuilt;  // the old name is taken by a directory: the work file stays
        files.standing[work] = Standing::File;
      } else {
        // Kept in the model at once, since a later base of the same name starts from this file.
        // Its records are then read in the old size: one user's 6 new bytes count as three old
        // 2-byte records.
        files.bytes[scn] = rebuilt;
        files.standing[scn] = Standing::File;
      }
    }
  }
  if (opened) want += "OK\n";
  Expect(ok == opened && out == want, "ConvertScanSettings printed \"" + Describe(out) + "\", expected \"" +
                                          Describe(want) + "\"");
  files.ExpectOnDisk("ConvertScanSettings");
}

// ---- the file database of 1.12 A49 -----------------------------------------------

// A listed file's time as the step finds it: none for a directory, a file
// without owner write permission, a hidden name, or a name with a zero
// byte (which names no file).
std::int64_t ListedFileDate(const std::string& path) {
  // c_str() would end at the zero byte, so stat would look at a different, shorter name.
  if (path.find('\0') != std::string::npos) return 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return 0;
  const std::size_t slash = path.rfind('/');
  if (path[slash == std::string::npos ? 0 : slash + 1] == '.') return 0;
  // The time passes through the DOS format, which counts seconds in steps of two, so the expected
  // value is not simply st_mtime.
  return ref::DosToUnix64(UnixToLocalDos(st.st_mtime));
}

std::string ConvertedList(const std::string& list, const std::string& filesPath) {
  std::string out;
  for (const Record& old : WholeRecords(list, kRecFileListDataA47.size)) {
    // Bytes not set below, such as 185-192 and 236-239, must be zero in the converted record.
    Record rec(kRecFileListDataA49.size, 0);
    ref::Assign(rec.data(), 160, Text(old, 0, 70));
    // Widened from four unsigned bytes to eight, so FFFFFFFF becomes 4294967295 and not a negative
    // number.
    ref::Store(rec.data() + 161, 8, ref::Unsigned(old.data() + 71, 4));
    ref::Store(rec.data() + 169, 8, static_cast<std::uint64_t>(ref::DosToUnix64(static_cast<std::uint32_t>(ref::Unsigned(old.data() + 75, 4)))));
    // This value comes from the disk and not from the old record. The model looks it up after the
    // step has run, with the path cut at 255 like the others.
    ref::Store(rec.data() + 177, 8, static_cast<std::uint64_t>(ListedFileDate(Cut(filesPath + Text(old, 0, 70)))));
    ref::Assign(rec.data() + 193, 30, Text(old, 79, 30));
    rec[224] = old[110];
    std::copy_n(old.begin() + 111, 4, rec.begin() + 228);
    rec[232] = old[116];
    rec[233] = old[117];
    rec[234] = old[118];
    rec[235] = old[119];
    rec[240] = old[120];
    out.append(rec.begin(), rec.end());
  }
  return out;
}

std::string ConvertedScan(const std::string& scan) {
  std::string out;
  for (const Record& old : WholeRecords(scan, kRecScanDataFile.size)) {
    Record rec(kRecScanDataFileA49.size, 0);
    // The first five bytes, user id and flag, stay in place. The four-byte DOS date behind them
    // becomes an eight-byte Unix time, so each record grows by four bytes.
    std::copy_n(old.begin(), 5, rec.begin());
    ref::Store(rec.data() + 5, 8, static_cast<std::uint64_t>(ref::DosToUnix64(static_cast<std::uint32_t>(ref::Unsigned(old.data() + 5, 4)))));
    out.append(rec.begin(), rec.end());
  }
  return out;
}

void CheckFileDatabase(FuzzedDataProvider& in) {
  Prepare();
  Files files;
  const Standing listStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const std::vector<Record> bases = Bases(in, &FileBaseA39);
  PlaceList(files, "data/fbases.dat", listStanding, bases);
  for (const Record& b : bases) {
    const auto name = [&](const std::string& ext) { return FileBaseFile(b, kFileFileNameA39, ext); };
    // Drawn before it is placed because the first record's name is needed again below to create
    // the listed file.
    const std::string list = in.ConsumeRandomLengthString(1500);
    files.Place(name(".dir"), StandingFrom(in.ConsumeIntegral<std::uint8_t>()), list);
    files.Place(name(".scn"), in.ConsumeBool() ? Standing::File : Standing::Missing, in.ConsumeRandomLengthString(100));
    // The index is never touched by the model after this, so ExpectOnDisk demands that the step
    // leaves its text alone.
    if (in.ConsumeBool()) files.Place(name(".dfx"), Standing::File, "index kept as it is");
    if (in.ConsumeBool()) files.Place(name(".tmp"), Standing::File, "stale work file");
    // The first listed file is on the disk, with a time of the input's choosing.
    const std::vector<Record> listed = WholeRecords(list, kRecFileListDataA47.size);
    if (!listed.empty()) {
      const std::string path = Cut(Text(b, kFilePathA39) + Text(listed[0], 0, 70));
      const std::string fileName = Text(listed[0], 0, 70);
      // The file is created only for a plain name inside "files/", the directory Prepare has made.
      // A slash, a zero byte, "." or ".." would lead to another place or to no file at all.
      if (!fileName.empty() && fileName.find('/') == std::string::npos && fileName.find('\0') == std::string::npos &&
          fileName != "." && fileName != ".." && Text(b, kFilePathA39) == "files/" && !IsFile(path)) {
        files.Place(path, Standing::File, "listed");
        // The range runs from 1970 to the start of 2100 in UTC, so it includes times before 1980,
        // where DOS dates begin, and times beyond 32 signed bits.
        const utimbuf times{0, static_cast<std::time_t>(in.ConsumeIntegralInRange<std::int64_t>(0, 4102444800))};
        ::utime(path.c_str(), &times);
      }
    }
  }
  bool ok = false;
  const std::string out = Captured([&] { ok = ConvertFileDatabase(); });
  std::string want = "Updating File database to 1.12      : ";
  bool expectOk = true;
  if (listStanding == Standing::File) {
    for (const Record& b : bases) {
      const auto name = [&](const std::string& ext) { return FileBaseFile(b, kFileFileNameA39, ext); };
      const std::string dir = name(".dir"), scn = name(".scn"), tmp = name(".tmp");
      // A base without a ".dir" is skipped whole: its ".scn" stays in the old form and a stale
      // ".tmp" stays where it is.
      if (files.standing.count(dir) == 0 || files.standing[dir] == Standing::Missing) continue;
      if (!files.Regular(dir)) {  // moved to the work name, refused there, moved back
        want += "UNABLE TO OPEN " + tmp + "\n";
        files.bytes.erase(tmp);
        files.standing.erase(tmp);
        files.gone.insert(tmp);
        // The first such base ends the run without "Complete". Bases converted before it stay
        // converted, and those after it must be unchanged.
        expectOk = false;
        break;
      }
      // Stored at once, because a second base of the same name converts the result again as if it
      // were an old list. The scan file below follows the same rule.
      files.bytes[dir] = ConvertedList(files.bytes[dir], Text(b, kFilePathA39));
      if (files.Regular(scn)) files.bytes[scn] = ConvertedScan(files.bytes[scn]);
      files.bytes.erase(tmp);
      files.standing.erase(tmp);
      // Whether the work file was stale or made by this run, it must not be there afterwards.
      files.gone.insert(tmp);
    }
  }
  if (expectOk) want += "Complete\n";
  Expect(ok == expectOk && out == want,
         "ConvertFileDatabase printed \"" + Describe(out) + "\", expected \"" + Describe(want) + "\"");
  files.ExpectOnDisk("ConvertFileDatabase");
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  FuzzedDataProvider in(data, size);
  // FuzzedDataProvider takes integers from the end of the input and byte strings from the front,
  // so the last byte picks the check, and an empty input runs case 0. Reordering the cases or the
  // draws inside a check changes what saved inputs do.
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      CheckBaseList(in, true);
      break;
    case 1:
      CheckBaseList(in, false);
      break;
    case 2:
      CheckLastRead(in);
      break;
    case 3:
      CheckFileIndexes(in);
      break;
    case 4:
      CheckScanSettings(in);
      break;
    default:
      CheckFileDatabase(in);
      break;
  }
  return 0;
}
