// The message and file bases of the sample tree: "mbases.dat" with the
// lastread and scan files of each base, "fbases.dat" with the list and
// scan files of each base and the listed files on the disk.
#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "bases/layouts.h"
#include "tools/sample_tree.h"

namespace tav::sample {
namespace {

using bases::kRecFileBaseDataA37;
using bases::kRecFileListDataA47;
using bases::kRecLastReadData;
using bases::kRecMsgBaseDataA37;
using bases::kRecScanDataA19File;
using bases::kRecScanDataA19Msg;

constexpr std::string_view kMsgTitles[] = {"General Chat",  "Sysop Corner",  "Programming",   "Hardware Help",
                                           "Retro Computing", "Music Talk",  "Movies and TV", "Sports",
                                           "Science",       "Buy and Sell",  "New User Help", "BBS News",
                                           "Games",         "ANSI Art",      "Humor",         "Networks"};
constexpr std::string_view kFileTitles[] = {"Utilities",    "Games",     "Documents",  "Demos",
                                            "Fonts",        "Music",     "Patches",    "Drivers",
                                            "Graphics",     "Communications", "Source Code", "Newsletters"};
constexpr std::string_view kFileStems[] = {"ARCHI", "TOOLK", "VIEWR", "EDITR", "PLAYR", "DRIVR", "PATCH",
                                           "SAMPL", "MANUL", "INFOS", "UTILS", "GAMEZ"};
constexpr std::string_view kFileExtensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT", ".EXE", ".RAR"};
constexpr std::string_view kDescriptions[] = {
    "Handy utility for the command line", "Shareware game, episode one", "Text viewer with search",
    "Font collection for ANSI editors",   "Modem driver update",         "Collection of tracker modules",
    "Source code of a door game",          "Monthly newsletter",          "Disk cache utility"};

// Every third base's default overrides the stored settings (2).
std::uint8_t MsgScanDefault(std::uint32_t base) { return base % 3 == 1 ? 2 : static_cast<std::uint8_t>(base % 2); }

void BuildMsgBase(Bytes rec, const Installation& at, std::uint32_t i) {
  const auto& L = kRecMsgBaseDataA37;
  Rng rng(at.options.seed, "message base", i);
  const std::string fileName = MsgBaseFileName(i);
  Fields(rec)
      .Set(StrAt(L, 0), Numbered(kMsgTitles, i))
      .Set(StrAt(L, 41), UpperStr(fileName))
      .Set(StrAt(L, 55), "alt.bbs." + fileName)
      .Set(StrNamed(L, "FileName"), fileName)
      .Set(StrNamed(L, "Path"), at.Text(kMsgDir))
      .Set(IntAt(L, 238), 1)
      .SetAll(IntAt(L, 239), {1, rng.Below(2), 3})
      .Set(StrAt(L, 242), "s10")
      .Set(StrAt(L, 273), "s20")
      .Set(StrAt(L, 304), "s30")
      .Set(StrAt(L, 335), "s100")  // fourth, becomes the fifth at 1.12 A39
      .Set(StrAt(L, 366), "s255")  // fifth, becomes the fourth
      .Fill(BytesAt(L, 397), rng)
      .SetAll(IntAt(L, 428), {1, 0, 1, rng.Below(2), 0, 1})
      .Set(StrAt(L, 434), "Tavrin Sample Board (1:234/5)")
      .Set(IntNamed(L, "ScanDefaultA"), MsgScanDefault(i))
      .Set(IntNamed(L, "ScanDefaultB"), rng.Below(2))
      .Set(IntAt(L, 487), i == 0 ? 65535 : rng.Between(100, 5000))  // widened without sign at 1.12 A39
      .Set(IntAt(L, 489), rng.Between(7, 90))
      .Set(StrAt(L, 491), "Moderator")
      .Set(StrAt(L, 512), "SAMPLENET")
      .Set(StrAt(L, 533), "1:234/5")
      .Set(IntAt(L, 554), i + 1)
      .Set(IntAt(L, 556), rng.Below(100000))
      .Set(IntAt(L, 560), RandomDos(rng, 1996, 2004))
      .Set(StrAt(L, 564), "Sysop")
      .Set(IntAt(L, 605), rng.Below(100000))
      .Set(IntAt(L, 609), rng.Below(1000))
      .Fill(BytesAt(L, 611), rng);
}

// The bytes of a lastread record the updater leaves alone: the last
// message read, then the highest read and a word of flags.
constexpr ByteField kLastReadPointer = BytesAt(kRecLastReadData, 0);
constexpr ByteField kLastReadRest = BytesAt(kRecLastReadData, 8);
static_assert(kLastReadPointer.size == 4 && kLastReadRest.size == 8);

// One pointer per user, numbered by record, and a few that name no user
// (0, one past the last, one far past it), as a board collects over time.
std::vector<std::uint8_t> LastReadFile(std::uint64_t seed, std::uint32_t base, std::uint32_t users) {
  const auto& L = kRecLastReadData;
  Rng rng(seed, "lastread", base);
  std::vector<std::int32_t> numbers(users);
  std::iota(numbers.begin(), numbers.end(), 1);
  numbers.insert(numbers.begin() + users / 3, 0);
  numbers.insert(numbers.begin() + (2 * users) / 3, static_cast<std::int32_t>(users + 1));
  numbers.push_back(static_cast<std::int32_t>(2 * users + 7));
  std::vector<std::uint8_t> file;
  file.reserve(std::size_t{L.size} * numbers.size());
  for (const std::int32_t n : numbers) {
    const std::uint32_t high = rng.Below(5000);
    Bytes rec = AppendRecord(file, L.size);
    Fields(rec).Set(IntNamed(L, "UserId"), static_cast<std::uint32_t>(n));
    PutU32(rec, kLastReadPointer.offset, high - rng.Below(high + 1));  // not beyond the highest read
    PutU32(rec, kLastReadRest.offset, high);
    PutU32(rec, kLastReadRest.offset + 4, rng.Below(16));
  }
  return file;
}

// A stored setting for every user.
std::vector<std::uint8_t> MsgScanFile(std::uint64_t seed, std::uint32_t base, std::uint32_t users) {
  const auto& L = kRecScanDataA19Msg;
  Rng rng(seed, "message scan", base);
  std::vector<std::uint8_t> file;
  file.reserve(std::size_t{L.size} * users);
  for (std::uint32_t u = 0; u < users; ++u)
    Fields(AppendRecord(file, L.size))
        .Set(IntNamed(L, "ScanA"), rng.Percent(80) ? 1 : 0)
        .Set(IntNamed(L, "ScanB"), rng.Below(2));
  return file;
}

// ---- file bases ----------------------------------------------------------------

std::uint8_t FileScanDefault(std::uint32_t base) { return static_cast<std::uint8_t>(base % 3); }

void BuildFileBase(Bytes rec, const Installation& at, std::uint32_t i) {
  const auto& L = kRecFileBaseDataA37;
  Rng rng(at.options.seed, "file base", i);
  Fields(rec)
      .Set(IntAt(L, 0), i + 1)
      .Set(StrAt(L, 2), Numbered(kFileTitles, i))
      .Set(StrAt(L, 43), "Uploads about " + LowerStr(Numbered(kFileTitles, i)))
      .Set(StrNamed(L, "FileName"), FileBaseFileName(i))
      .Set(StrAt(L, 145), "s10")
      .Set(StrAt(L, 166), "s20")
      .Set(StrAt(L, 187), "s10", 0)
      .Set(StrAt(L, 187), "s20", 1)
      .Set(StrAt(L, 187), "s30", 2)
      .Set(StrAt(L, 187), "s40", 3)
      .Set(StrAt(L, 187), "s50", 4)
      .Set(StrAt(L, 187), "s255", 5)
      .Set(StrNamed(L, "Path"), at.Text(FileBaseDir(i)))
      .Set(IntNamed(L, "ScanDefault"), FileScanDefault(i))
      .Set(IntAt(L, 455), rng.Below(100000))
      .Set(IntAt(L, 459), RandomDos(rng, 1996, 2004))
      .Set(IntAt(L, 463), rng.Below(2))
      .Set(StrAt(L, 464), "Files for " + LowerStr(FileBaseFileName(i)));
}

// Names of a base's listed files: mostly 8.3 names in capitals, now and
// then a long one in mixed case or one with a character above 127.
std::string ListedFileName(Rng& rng, std::uint32_t j) {
  if (j % 97 == 3) return "CAF\xC9" + IntToStr(j) + ".TXT";
  if (j % 7 == 5)
    return "Sample upload number " + IntToStr(j) + " - " + std::string(rng.Pick(kDescriptions)) + ".zip";
  std::string number = IntToStr(j);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  const std::string stem(rng.Pick(kFileStems));
  return stem + number + std::string(rng.Pick(kFileExtensions));
}

std::string ListedFileContents(const std::string& name, std::uint32_t size) {
  std::string data = "Tavrin sample upload: " + name + "\r\n";
  while (data.size() < size) data += "0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
  data.resize(size);
  return data;
}

// Which listed files of a base stay off the disk: exactly the rounded
// share, at places the seed picks.
std::vector<bool> MissingFiles(Rng& rng, std::uint32_t files, std::uint32_t missing) {
  std::vector<std::uint32_t> order(files);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<bool> out(files, false);
  for (std::uint32_t k = 0; k < missing && k < files; ++k) {
    std::swap(order[k], order[k + rng.Below(files - k)]);
    out[order[k]] = true;
  }
  return out;
}

bool WriteFileList(const Installation& at, std::uint32_t base, Summary& summary) {
  const Options& o = at.options;
  const auto& L = kRecFileListDataA47;
  Rng rng(o.seed, "file list", base);
  const std::string dir = FileBaseDir(base);
  at.tree.Dir(dir);
  const std::vector<bool> missing = MissingFiles(rng, o.filesPerBase, MissingFilesPerBase(o));
  std::vector<std::uint8_t> list;
  list.reserve(std::size_t{L.size} * o.filesPerBase);
  for (std::uint32_t j = 0; j < o.filesPerBase; ++j) {
    const std::string name = ListedFileName(rng, j + 1);
    const std::uint32_t size = rng.Between(64, 1023);
    Fields(AppendRecord(list, L.size))
        .Set(StrNamed(L, "FileName"), name)
        .Set(IntAt(L, 71), size)
        .Set(IntAt(L, 75), RandomDos(rng, 1996, 2004))  // upload date
        .Set(StrAt(L, 79), o.users == 0 ? std::string("Sysop") : UserHandle(o.seed, rng.Below(o.users)))
        .Set(IntAt(L, 110), rng.Below(4))
        .Set(IntAt(L, 111), rng.Below(500))  // downloads
        .Set(IntAt(L, 115), 1 + rng.Below(255))
        .Set(IntAt(L, 116), rng.Below(1u << 20))
        .Set(IntAt(L, 120), rng.Below(2));
    const std::int64_t mtime = RandomFileTime(rng);
    if (missing[j]) {
      ++summary.missingFiles;
    } else {
      at.tree.File(dir + name, ListedFileContents(name, size), mtime);
    }
    ++summary.listedFiles;
  }
  return at.tree.File(at.DataFile(FileBaseFileName(base) + ".dir"), list, kInstallTime);
}

std::vector<std::uint8_t> FileScanFile(std::uint64_t seed, std::uint32_t base, std::uint32_t users) {
  const auto& L = kRecScanDataA19File;
  Rng rng(seed, "file scan", base);
  std::vector<std::uint8_t> file;
  file.reserve(std::size_t{L.size} * users);
  for (std::uint32_t u = 0; u < users; ++u)
    Fields(AppendRecord(file, L.size))
        .Set(IntNamed(L, "Scan"), rng.Percent(70) ? 1 : 0)
        .Set(IntNamed(L, "ScanDate"), RandomDos(rng, 2002, 2005));
  return file;
}

// The per-base files of file bases `next` onwards, one base at a time,
// until none is left.
void WriteFileBaseFiles(const Installation& at, std::atomic<std::uint32_t>& next, Summary& summary) {
  const Options& o = at.options;
  for (std::uint32_t i = next++; i < o.fileBases && at.tree.Ok(); i = next++) {
    WriteFileList(at, i, summary);
    at.tree.File(at.DataFile(FileBaseFileName(i) + ".scn"), FileScanFile(o.seed, i, o.users), kInstallTime);
  }
}

}  // namespace

bool WriteMsgBases(const Installation& at) {
  const Options& o = at.options;
  std::vector<std::uint8_t> list;
  for (std::uint32_t i = 0; i < o.msgBases; ++i) {
    BuildMsgBase(AppendRecord(list, kRecMsgBaseDataA37.size), at, i);
    const std::string name = Join({kMsgDir, MsgBaseFileName(i)});
    at.tree.File(name + ".jlr", LastReadFile(o.seed, i, o.users), kInstallTime);
    at.tree.File(name + ".scn", MsgScanFile(o.seed, i, o.users), kInstallTime);
  }
  return at.tree.File(at.DataFile("mbases.dat"), list, kInstallTime);
}

// The listed files are most of the tree's files, and creating a file costs
// the same few system calls whatever it holds: several writers share the
// bases. Each base draws from its own streams, so the bytes do not depend
// on which writer took it.
bool WriteFileBases(const Installation& at, Summary& summary) {
  const Options& o = at.options;
  const std::uint32_t most = std::min<std::uint32_t>(8, std::max(o.fileBases, 1u));
  const std::uint32_t writers = std::clamp<std::uint32_t>(std::thread::hardware_concurrency(), 1, most);
  std::atomic<std::uint32_t> next{0};
  std::vector<TreeWriter> trees(writers, TreeWriter(at.tree.Root()));
  std::vector<Summary> counts(writers);
  std::vector<std::thread> threads;
  for (std::uint32_t w = 1; w < writers; ++w)
    threads.emplace_back([&, w] { WriteFileBaseFiles({o, at.root, trees[w]}, next, counts[w]); });
  WriteFileBaseFiles({o, at.root, trees[0]}, next, counts[0]);
  for (std::thread& t : threads) t.join();
  for (std::uint32_t w = 0; w < writers; ++w) {
    at.tree.Adopt(trees[w]);
    summary.listedFiles += counts[w].listedFiles;
    summary.missingFiles += counts[w].missingFiles;
  }
  std::vector<std::uint8_t> list;
  for (std::uint32_t i = 0; i < o.fileBases; ++i) BuildFileBase(AppendRecord(list, kRecFileBaseDataA37.size), at, i);
  return at.tree.File(at.DataFile("fbases.dat"), list, kInstallTime);
}

}  // namespace tav::sample
