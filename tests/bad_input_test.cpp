// Named bad inputs, one table row each: a sample installation damaged one
// way, the real updater run on it in a private mount namespace (with a time
// limit, so a run that would wait for ever fails instead of hanging), and
// the outcome the row expects: the exit status, console lines that must be
// there (in this order) or must not, what must be left as it was, and what
// else the row looks at.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "bases/layouts.h"
#include "events/layouts.h"
#include "lib/bytes.h"
#include "lib/tests/scratch.h"
#include "tests/installation.h"
#include "tests/isolated.h"
#include "themes/layouts.h"
#include "users/layouts.h"

namespace tav::test {
namespace {

namespace fs = std::filesystem;

// A generous limit: a FIFO or a directory in place of a file costs the
// updater 30 refused attempts with a 100 ms pause where it retries.
constexpr unsigned kTimeLimitSeconds = 120;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// One board under "bbs/" in a scratch directory of its own.
struct Board {
  ScratchDir scratch;
  std::string root = scratch.Path("bbs/");

  explicit Board(std::string_view revision) { MakeInstallation(root, revision); }
  std::string Path(const std::string& rel) const { return root + rel; }

  std::vector<std::uint8_t> Bytes(const std::string& rel) const { return ReadBytes(Path(rel)); }
  // Record `index` (from 0) of a record file.
  std::vector<std::uint8_t> Record(const std::string& rel, std::size_t size, std::size_t index) const {
    const std::vector<std::uint8_t> all = Bytes(rel);
    return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(index * size),
                                     all.begin() + static_cast<std::ptrdiff_t>((index + 1) * size));
  }
  void SetByte(const std::string& rel, std::size_t offset, std::uint8_t value) const {
    std::vector<std::uint8_t> b = Bytes(rel);
    b.at(offset) = value;
    WriteBytes(Path(rel), b);
  }
  void Truncate(const std::string& rel, std::uintmax_t size) const { fs::resize_file(Path(rel), size); }
  void ReplaceWithDirectory(const std::string& rel) const {
    fs::remove_all(Path(rel));
    fs::create_directory(Path(rel));
  }
  void ReplaceWithFifo(const std::string& rel) const {
    fs::remove_all(Path(rel));
    ASSERT_EQ(::mkfifo(Path(rel).c_str(), 0644), 0);
  }
  void ReplaceWithSocket(const std::string& rel) const {
    fs::remove_all(Path(rel));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Path(rel);
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  void ReplaceWithLink(const std::string& rel, const std::string& target) const {
    fs::remove_all(Path(rel));
    fs::create_symlink(target, Path(rel));
  }
  void SetStr(const std::string& rel, std::size_t offset, std::size_t capacity, std::string_view text) const {
    std::vector<std::uint8_t> b = Bytes(rel);
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(offset + 1),
              b.begin() + static_cast<std::ptrdiff_t>(offset + 1 + capacity), 0);
    PutStr(b, offset, capacity, text);
    WriteBytes(Path(rel), b);
  }
};

struct Row {
  const char* name;
  const char* revision;
  std::function<void(const Board&)> damage;
  int status;
  std::vector<std::string> lines;      // whole lines, in this order
  std::vector<std::string> absent;     // whole lines that must not appear
  std::vector<std::string> unchanged;  // paths below the root; "dir/" is everything below it, "" the whole tree
  std::string stamp;                   // the stamp the run leaves
  std::function<void(const Board&, const RunResult&)> check = {};
  std::vector<std::string> readOnly = {};
};

std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.name; }

// ---- what the rows look at ------------------------------------------------------

const std::string kComplete = "Complete!";

// Everything but `except` is what the straight run from the undamaged
// installation leaves.
std::function<void(const Board&, const RunResult&)> LikeTheStraightRunBut(std::set<std::string> except) {
  return [except](const Board& b, const RunResult&) {
    Board straight("1.10 A11");
    ASSERT_EQ(RunIsolated(UpdaterBinary(), {}, straight.scratch.Root(), straight.root).status, 0);
    auto want = TreeOf(straight.root);
    auto got = TreeOf(b.root);
    for (const std::string& path : except) {
      want.erase(path);
      got.erase(path);
    }
    EXPECT_EQ(TreeDiff(want, got), "");
  };
}

void ExpectConfigOf8192(const Board& b, const RunResult&) { EXPECT_EQ(fs::file_size(b.Path("tavrin.dat")), 8192u); }

// Where a str field lies: the file, its record size and the field's offset
// in the first record.
struct StrAt {
  const char* file;
  std::size_t recordSize;
  std::size_t offset;
};

// A str field whose length byte the damage set to 255: after the run its
// length is its capacity and its characters are those of the field in the
// undamaged installation at `revision`.
std::function<void(const Board&, const RunResult&)> CutToCapacity(const char* revision, StrAt old, StrAt now,
                                                                  std::uint8_t capacity) {
  return [=](const Board& b, const RunResult&) {
    Board fresh(revision);
    const auto before = fresh.Record(old.file, old.recordSize, 0);
    const auto rec = b.Record(now.file, now.recordSize, 0);
    EXPECT_EQ(rec[now.offset], capacity);
    EXPECT_TRUE(std::equal(rec.begin() + static_cast<std::ptrdiff_t>(now.offset + 1),
                           rec.begin() + static_cast<std::ptrdiff_t>(now.offset + 1 + capacity),
                           before.begin() + static_cast<std::ptrdiff_t>(old.offset + 1)));
  };
}

const std::vector<std::string> kOldThemeDefault = {"text/Default/", "menus/Default/", "scripts/Default/",
                                                   "data/Default.txt"};

// ---- the table ----------------------------------------------------------------------

using namespace layout;

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // "tavrin.dat" cut short: the missing bytes read as zero.
      {"ConfigOf0Bytes", "1.10 A11", [](const Board& b) { b.Truncate("tavrin.dat", 0); }, 0,
       {"Current data file version.....: v", kComplete}, {}, {""}, ""},
      {"ConfigOf340Bytes", "1.10 A11", [](const Board& b) { b.Truncate("tavrin.dat", 340); }, 0,
       {"Current data file version.....: v1.10 A11", kComplete}, {}, {}, "1.12 A49",
       [](const Board& b, const RunResult& r) {
         ExpectConfigOf8192(b, r);
         LikeTheStraightRunBut({"tavrin.dat"})(b, r);
       }},
      {"ConfigOf341Bytes", "1.10 A11", [](const Board& b) { b.Truncate("tavrin.dat", 341); }, 0,
       {"Current data file version.....: v1.10 A11", kComplete}, {}, {}, "1.12 A49",
       [](const Board& b, const RunResult& r) {
         ExpectConfigOf8192(b, r);
         LikeTheStraightRunBut({"tavrin.dat"})(b, r);
       }},

      // A data directory of 80 characters and no separator names files
      // that are not there: the first gate finds nothing to do, the second
      // ends the program without a theme.dat.
      {"DataPathOf80CharactersWithoutSeparator", "1.10 A11", [](const Board& b) { SetDataPath(b.root, std::string(80, 'd')); },
       0, {"Updating Theme definitions: 1.10 -> 1.12 : Unable to open theme.dat"}, {kComplete},
       {"data/", "msgs/", "files/", "text/", "menus/", "scripts/"}, "1.12 A3"},
      // The same directory with a length byte of 255: its padding makes
      // every data file name hold a zero byte, which names no file.
      {"DataPathWithLengthByte255", "1.10 A11", [](const Board& b) { b.SetByte("tavrin.dat", 98, 255); }, 0,
       {"Updating Lastread pointers: 1.10 -> 1.12 : UNABLE TO OPEN MBASES.DAT",
        "Updating Theme definitions: 1.10 -> 1.12 : Unable to open theme.dat"},
       {kComplete}, {"data/", "msgs/", "files/", "text/", "menus/", "scripts/"}, "1.12 A3"},

      // A theme file whose name makes a joined path of more than 255
      // characters cannot be copied: the theme keeps its old files.
      {"JoinedPathOver255Characters", "1.12 A40",
       [](const Board& b) { std::ofstream(b.Path("text/Default/" + std::string(244, 'L') + ".ans")) << "long"; }, 0,
       {("Cannot copy text/Default/" + std::string(244, 'L') + ".ans").substr(0, 255),
        "Error copying files. You may need to restore backup", kComplete},
       {}, kOldThemeDefault, "1.12 A49"},

      // A length byte of 255 in a string field of each kind of data file:
      // the text is the field's whole capacity.
      {"UserPasswordWithLengthByte255", "1.12 A37", [](const Board& b) { b.SetByte("data/users.dat", 70, 255); }, 0,
       {kComplete}, {}, {}, "1.12 A49",
       [](const Board& b, const RunResult&) {
         // The sample's first user, as the damage left it: bytes 71 to 85.
         Board fresh("1.12 A37");
         const std::vector<std::uint8_t> old = fresh.Record("data/users.dat", users::kUserSize, 0);
         const std::vector<std::uint8_t> rec = b.Record("data/users.dat", users::kUserSize, 0);
         std::vector<std::uint8_t> password(users::kPasswordSize, 0);
         for (std::size_t i = 0; i < 15; ++i) {
           const std::uint8_t c = old[71 + i];
           password[1 + i] = c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
         }
         EXPECT_EQ(std::vector<std::uint8_t>(rec.begin() + users::kPasswordRec,
                                             rec.begin() + users::kPasswordRec + users::kPasswordSize),
                   password);
         EXPECT_EQ(rec[users::kPlainPassword], 0);
       }},
      {"MessageBaseNameWithLengthByte255", "1.10 A11",
       [](const Board& b) { b.SetByte("data/mbases.dat", bases::kRecMsgBaseDataA37["FileName"].offset, 255); }, 0,
       {"Updating Msg/File scan settings to 1.12 : CANNOT CREATE NEW SCAN FILE", "OK", kComplete}, {},
       {"msgs/general.jlr", "msgs/general.scn"}, "1.12 A49",
       [](const Board& b, const RunResult&) { EXPECT_FALSE(fs::exists(b.Path("msgs/general"))); }},
      {"FileBaseNameWithLengthByte255", "1.10 A11",
       [](const Board& b) { b.SetByte("data/fbases.dat", bases::kRecFileBaseDataA37["FileName"].offset, 255); }, 0,
       {"Updating Msg/File scan settings to 1.12 : CANNOT CREATE NEW SCAN FILE", "OK", kComplete}, {},
       {"data/UTILS.dir", "data/UTILS.scn"}, "1.12 A49",
       [](const Board& b, const RunResult&) {
         EXPECT_FALSE(fs::exists(b.Path("data/UTILS.dfx")));
         EXPECT_FALSE(fs::exists(b.Path("data/UTILS")));
       }},
      {"EventTextWithLengthByte255", "1.12 A37", [](const Board& b) { b.SetByte("data/event.dat", 52, 255); }, 0,
       {"Updating Event records to 1.12 : Success", kComplete}, {}, {}, "1.12 A49",
       CutToCapacity("1.12 A37", {"data/event.dat", events::kRecEventDataA37.size, 52},
                     {"data/event.dat", events::kRecEventDataA39.size, 57}, 160)},
      {"ServerNameWithLengthByte255", "1.12 A37", [](const Board& b) { b.SetByte("data/servers.dat", 1, 255); }, 0,
       {"Updating Server records to 1.12 : Success", kComplete}, {}, {}, "1.12 A49",
       CutToCapacity("1.12 A37", {"data/servers.dat", events::kRecServerDataA37.size, 1},
                     {"data/servers.dat", events::kRecServerDataA39.size, 1}, 19)},
      // The theme name's padding comes with it: a name with zero bytes is
      // not converted, and the other theme is.
      {"ThemeNameWithLengthByte255", "1.12 A3", [](const Board& b) { b.SetByte("data/theme.dat", 4, 255); }, 0,
       {"       - Theme file name holds a path, theme not converted", kComplete}, {}, kOldThemeDefault, "1.12 A49",
       [](const Board& b, const RunResult&) {
         EXPECT_FALSE(fs::exists(b.Path("themes/default")));
         EXPECT_TRUE(fs::exists(b.Path("themes/bluewave/theme.ini")));
       }},
      {"GroupNameWithLengthByte255", "1.10 A11", [](const Board& b) { b.SetByte("data/groups_g.dat", 0, 255); }, 0,
       {kComplete}, {}, {}, "1.12 A49",
       CutToCapacity("1.10 A11", {"data/groups_g.dat", 63, 0}, {"data/groups_g.dat", 206, 4}, 30)},
      {"ListedFileNameWithLengthByte255", "1.12 A47", [](const Board& b) { b.SetByte("data/GAMES.dir", 0, 255); }, 0,
       {"Updating File database to 1.12      : Complete", kComplete}, {}, {}, "1.12 A49",
       [](const Board& b, const RunResult& r) {
         CutToCapacity("1.12 A47", {"data/GAMES.dir", bases::kRecFileListDataA47.size, 0},
                       {"data/GAMES.dir", bases::kRecFileListDataA49.size, 0}, 70)(b, r);
         const auto rec = b.Record("data/GAMES.dir", bases::kRecFileListDataA49.size, 0);
         EXPECT_EQ(GetI64(rec, bases::kRecFileListDataA49["FileDate"].offset), 0);  // a name no file has
       }},
      {"StampWithLengthByte255", "1.10 A11", [](const Board& b) { b.SetByte("tavrin.dat", 0, 255); }, 0,
       {"Current data file version.....: v1.10 A11", kComplete}, {}, {}, "1.12 A49",
       [](const Board& b, const RunResult&) { EXPECT_EQ(b.Bytes("tavrin.dat")[0], 8); }},

      // Something other than a plain file where a file should be: refused
      // as a file that cannot be opened, at once or after the retries.
      {"DataFileIsADirectory", "1.12 A37", [](const Board& b) { b.ReplaceWithDirectory("data/users.dat"); }, 0,
       {"Updating User records to 1.12 : UNABLE TO OPEN USERS.DAT", kComplete}, {}, {"data/"}, "1.12 A37"},
      {"DataFileIsAFifo", "1.12 A37", [](const Board& b) { b.ReplaceWithFifo("data/users.dat"); }, 0,
       {"Updating User records to 1.12 : UNABLE TO OPEN USERS.DAT", kComplete}, {}, {"data/"}, "1.12 A37"},
      {"DataFileIsALinkToADevice", "1.12 A37", [](const Board& b) { b.ReplaceWithLink("data/event.dat", "/dev/zero"); },
       0, {"Updating Event records to 1.12 : UNABLE TO OPEN DATA FILE", kComplete}, {},
       {"data/event.dat", "data/users.dat", "data/fbases.dat", "data/mbases.dat", "data/servers.dat"}, "1.12 A37"},
      // The second file base's list cannot be converted: the first one,
      // converted already, is put back with it, so that the next run does
      // not convert it twice. A step that fails ends the run with status 0.
      {"ListFileIsAFifo", "1.12 A47", [](const Board& b) { b.ReplaceWithFifo("data/GAMES.dir"); }, 0,
       {"Updating File database to 1.12      : UNABLE TO OPEN data/GAMES.tmp",
        "The file database was not converted: the conversion from v1.12 A47 was rolled back", kComplete},
       {}, {"data/"}, "1.12 A47"},
      {"ListFileIsASocket", "1.10 A11", [](const Board& b) { b.ReplaceWithSocket("data/GAMES.dir"); }, 0,
       {"Creating filebase list indexes           : DONE",
        "Updating File database to 1.12      : UNABLE TO OPEN data/GAMES.tmp",
        "The file database was not converted: the conversion from v1.12 A47 was rolled back", kComplete},
       {}, {"data/GAMES.dir"}, "1.12 A47",
       [](const Board& b, const RunResult&) {
         EXPECT_FALSE(fs::exists(b.Path("data/GAMES.dfx")));
         EXPECT_EQ(fs::file_size(b.Path("data/UTILS.dir")) % bases::kRecFileListDataA47.size, 0u);  // not converted
       }},
      // The default prompt set cannot be read: the theme keeps its whole
      // prompt file, unreduced.
      {"PromptFileIsAFifo", "1.12 A40", [](const Board& b) { b.ReplaceWithFifo("data/prompts.dat"); }, 0,
       {kComplete}, {}, {"data/prompts.dat"}, "1.12 A49",
       [](const Board& b, const RunResult&) {
         Board fresh("1.12 A40");
         EXPECT_EQ(ReadText(b.Path("themes/default/prompts.txt")), ReadText(fresh.Path("data/Default.txt")));
         EXPECT_FALSE(fs::exists(b.Path("themes/default/prompts.bak")));
       }},
      {"ThemePromptFileIsAFifo", "1.12 A40", [](const Board& b) { b.ReplaceWithFifo("data/Default.txt"); }, 0,
       {"Error copying files. You may need to restore backup", kComplete}, {}, kOldThemeDefault, "1.12 A49"},
      {"ThemeFileIsAFifo", "1.12 A40", [](const Board& b) { b.ReplaceWithFifo("text/Default/pipe"); }, 0,
       {"Cannot copy text/Default/pipe", "Error copying files. You may need to restore backup", kComplete}, {},
       kOldThemeDefault, "1.12 A49"},

      // A FIFO where a theme directory goes: the directory cannot be made,
      // which ends the program, and the gate is undone without waiting.
      {"ThemeDirectoryIsAFifo", "1.12 A40",
       [](const Board& b) {
         fs::create_directory(b.Path("themes"));
         b.ReplaceWithFifo("themes/default");
       },
       1, {"Unable to create directory structure at: ./themes/default/"}, {kComplete}, {"data/", "text/"},
       "1.12 A40"},

      // A plain file where a theme's display files should be.
      {"TextPathIsAFile", "1.12 A40",
       [](const Board& b) {
         fs::remove_all(b.Path("text/Default"));
         std::ofstream(b.Path("text/Default")) << "a file";
       },
       0,
       {"Directory does not exist: text/Default/ > ./themes/default/text/",
        "Error copying files. You may need to restore backup", kComplete},
       {}, {"text/Default", "menus/Default/", "scripts/Default/", "data/Default.txt"}, "1.12 A49",
       [](const Board& b, const RunResult&) { EXPECT_TRUE(fs::exists(b.Path("themes/default/theme.ini"))); }},

      // Theme names that are paths: refused, nothing made outside the themes root.
      {"ThemeNameHoldingAPath", "1.12 A40",
       [](const Board& b) {
         b.SetStr("data/theme.dat", 4, 20, "../../escape");
         b.SetStr("data/theme.dat", themes::kRecThemeDataA19.size + 4, 20, "sub/dir");
       },
       0,
       {"    - Converting: ../../escape", "       - Theme file name holds a path, theme not converted",
        "    - Converting: sub/dir", "       - Theme file name holds a path, theme not converted", kComplete},
       {}, {"text/", "menus/", "scripts/", "data/Default.txt", "data/BlueWave.txt"}, "1.12 A49",
       [](const Board& b, const RunResult&) {
         // The only directory made is the themes root.
         Board fresh("1.12 A40");
         const auto old = TreeOf(fresh.root);
         for (const auto& [path, desc] : TreeOf(b.root))
           if (fs::is_directory(b.Path(path))) {
             EXPECT_TRUE(old.count(path) != 0 || path == "themes") << path;
           }
         EXPECT_FALSE(fs::exists(b.scratch.Path("escape")));
       }},

      // A read-only data directory: the first gate skips what it cannot
      // rebuild, as its steps say; the second cannot write theme.new and
      // ends the program with status 1.
      {"ReadOnlyDataDirectory", "1.10 A11", [](const Board&) {}, 1,
       {"Updating Theme definitions: 1.10 -> 1.12 : Unable to create theme.new"}, {kComplete}, {"data/"}, "1.12 A3",
       {}, {"data"}},
  };
  return rows;
}

// ---- the test --------------------------------------------------------------------------

// Whether every line of `lines` is a whole line of `output`, in that order.
::testing::AssertionResult HasLinesInOrder(const std::string& output, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  const std::string text = "\n" + output;
  for (const std::string& line : lines) {
    const std::size_t found = text.find("\n" + line + "\n", at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "no line \"" << line << "\" (in order)";
    at = found + line.size() + 1;
  }
  return ::testing::AssertionSuccess();
}

void ExpectUnchanged(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after,
                     const std::vector<std::string>& unchanged) {
  for (const std::string& entry : unchanged) {
    if (entry.empty()) {
      EXPECT_EQ(TreeDiff(before, after), "");
      continue;
    }
    const std::string dir = entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
    std::map<std::string, std::string> want, got;
    for (const auto* tree : {&before, &after})
      for (const auto& [path, desc] : *tree)
        if (path == dir || (entry.back() == '/' && path.rfind(entry, 0) == 0)) (tree == &before ? want : got)[path] = desc;
    EXPECT_FALSE(want.empty()) << entry << " is not in the installation";
    EXPECT_EQ(TreeDiff(want, got), "") << "under " << entry;
  }
}

class BadInput : public ::testing::TestWithParam<Row> {};

TEST_P(BadInput, EndsAsTheRowSays) {
  const Row& row = GetParam();
  Board board(row.revision);
  row.damage(board);
  const auto before = TreeOf(board.root);
  IsolatedOptions options;
  options.timeLimitSeconds = kTimeLimitSeconds;
  for (const std::string& dir : row.readOnly) options.readOnly.push_back(board.Path(dir));
  const RunResult run = RunIsolated(UpdaterBinary(), {}, board.scratch.Root(), board.root, options);

  EXPECT_EQ(run.status, row.status) << run.output;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(HasLinesInOrder(run.output, row.lines)) << run.output;
  for (const std::string& line : row.absent) EXPECT_FALSE(HasLinesInOrder(run.output, {line})) << line;
  ExpectUnchanged(before, TreeOf(board.root), row.unchanged);
  EXPECT_EQ(StampOf(board.root), row.stamp);
  EXPECT_FALSE(fs::exists(board.Path(".tavrin-journal")));
  if (row.check) row.check(board, run);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tav::test
