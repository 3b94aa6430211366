// Tests of the sample-installation generator: the tree is the same for the
// same options, its records parse in their layouts and point at files that
// exist, its sizes follow the options, and the ladder carries it to every
// revision.
#include "tools/sample.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bases/layouts.h"
#include "config/layouts.h"
#include "events/layouts.h"
#include "lib/bytes.h"
#include "lib/dates.h"
#include "lib/tests/scratch.h"
#include "themes/layouts.h"
#include "users/layouts.h"

namespace tav::sample {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using Record = std::vector<std::uint8_t>;

// ---- reading the tree ----------------------------------------------------------

// Every entry below `root`: its bytes (empty for a directory) and its time.
struct Entry {
  bool directory = false;
  std::string bytes;
  // Whole seconds; the fraction is dropped.
  std::int64_t mtime = 0;
  // Compares kind, bytes and time, so two equal snapshots also agree in their modification times.
  bool operator==(const Entry&) const = default;
};

// Keyed by the path relative to the scratch directory, which lets trees in two different
// directories compare equal.
std::map<std::string, Entry> Snapshot(const ScratchDir& dir) {
  std::map<std::string, Entry> out;
  for (const std::string& relative : dir.List()) {
    struct stat st {};
    // lstat describes a symbolic link itself, not its target. A failed call is recorded as a test
    // failure and the loop goes on with the zeroed structure.
    EXPECT_EQ(::lstat(dir.Path(relative).c_str(), &st), 0) << relative;
    Entry e;
    e.directory = S_ISDIR(st.st_mode);
    e.mtime = st.st_mtim.tv_sec;
    if (!e.directory) e.bytes = dir.Read(relative);
    out[relative] = e;
  }
  return out;
}

// The records of a record file, each `size` bytes; the file must hold
// whole records.
std::vector<Record> Records(const std::string& path, std::uint32_t size) {
  // The checks here are EXPECT and not ASSERT because a function that returns a value cannot use
  // ASSERT. A file that cannot be opened therefore yields an empty list, and callers that index
  // into the result assert its size first.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size() % size, 0u) << path;
  std::vector<Record> out;
  // A partial record at the end is left out after the check above has failed: 250 bytes at 121 a
  // record give records at 0 and 121, and the last 8 bytes are dropped.
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    out.emplace_back(first, first + size);
  }
  return out;
}

// An error gives the largest value instead of 0. A test that expects an empty file thus fails when
// the file is absent, which the "Empty" size case relies on.
std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t n = fs::file_size(path, ec);
  return ec ? static_cast<std::uintmax_t>(-1) : n;
}

// Counts the directory's own regular files without descending. A missing directory makes the
// iterator throw, so a result of 0 means the directory is there and holds none.
std::size_t FilesIn(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// Offset and capacity both come from the layout, so a test names a field and keeps no numbers that
// would have to follow a changed record.
template <class Layout>
std::string Text(const Record& r, const Layout& layout, std::string_view name) {
  return GetStr(r, layout[name].offset, layout[name].type.capacity);
}

// A path a record holds, on disk: relative ones are relative to the BBS root.
std::string OnDisk(const ScratchDir& dir, const std::string& stored) {
  // rfind with position 0 tests the first character alone. "msgs/" is put behind the scratch root,
  // while a path that starts with "/" comes back unchanged.
  return stored.rfind('/', 0) == 0 ? stored : dir.Path(stored);
}

// Digits count for neither side: "dragon07" fails and "Dragon07" passes.
bool HasUpperAndLower(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The packed fields are wider than their valid ranges: five bits of two-second steps reach 62 and
// five bits of hours reach 31. A zero value fails as well, since its month and day are 0, so a
// date left unset is noticed.
bool IsValidDos(std::uint32_t packed) {
  const DosDateTime t = UnpackDosDate(packed);
  return t.year >= 1980 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour < 24 &&
         t.minute < 60 && t.second < 60;
}

// Returns void because ASSERT_TRUE leaves the function it stands in. It ends Make and not the
// calling test, whose later checks then run on whatever was written.
void Make(const ScratchDir& dir, const Options& o) {
  std::string error;
  ASSERT_TRUE(Generate(dir.Root(), o, error)) << error;
}

// Small enough to generate anew for every test that uses it. With 8 files and 25 percent missing,
// each file base lists 2 files that are not on the disk. Seed, path style and revision keep their
// defaults, and the tests set those where they matter.
Options Small() {
  Options o;
  o.users = 6;
  o.msgBases = 3;
  o.fileBases = 2;
  o.filesPerBase = 8;
  o.themes = 2;
  o.themeFiles = 7;
  o.missingPercent = 25;
  return o;
}

// ---- determinism -------------------------------------------------------------------

TEST(SampleTest, SameOptionsGiveTheSameTreeWithItsTimes) {
  ScratchDir a, b;
  Make(a, Small());
  Make(b, Small());
  const auto first = Snapshot(a);
  EXPECT_EQ(first, Snapshot(b));
  // Keeps two equally empty trees from passing as the same.
  EXPECT_GT(first.size(), 40u);
  // Two runs within one second would agree even if the files carried the clock's time, so the time
  // is also compared with the constant.
  EXPECT_EQ(first.at("tavrin.dat").mtime, kInstallTime);
}

TEST(SampleTest, AnotherSeedGivesOtherContents) {
  ScratchDir a, b;
  Options o = Small();
  Make(a, o);
  o.seed = 2;
  Make(b, o);
  EXPECT_NE(a.Read("data/users.dat"), b.Read("data/users.dat"));
  // The seed changes what the records hold, not how many there are.
  EXPECT_EQ(a.Read("data/users.dat").size(), b.Read("data/users.dat").size());
}

// ---- the records -------------------------------------------------------------------

class SampleTreeTest : public ::testing::Test {
 protected:
  // The tree is generated anew before each test of the fixture. If Make fails fatally here,
  // GoogleTest does not run the test body.
  void SetUp() override { Make(dir, o); }
  // The test bodies read their expected counts from these same options.
  Options o = Small();
  ScratchDir dir;
};

TEST_F(SampleTreeTest, ConfigurationNamesTheTreeRelatively) {
  const auto& L = config::kRecConfigData;
  const auto recs = Records(dir.Path("tavrin.dat"), L.size);
  // Fatal, because the next line takes the first record.
  ASSERT_EQ(recs.size(), 1u);
  const Record& c = recs[0];
  EXPECT_EQ(Text(c, L, "VersionStamp"), "1.10 A11");
  EXPECT_EQ(Text(c, L, "SystemPath"), "./");
  EXPECT_EQ(Text(c, L, "DataPath"), "data/");
  const auto themes = Records(dir.Path("data/theme.dat"), themes::kRecThemeDataA3.size);
  ASSERT_FALSE(themes.empty());
  // The default theme must be the first record of the theme list, by the very name that record
  // holds.
  EXPECT_EQ(Text(c, L, "DefaultTheme"), Text(themes[0], themes::kRecThemeDataA3, "FileName"));
  // The later revisions keep this theme under "themes/default", so a mixed-case name is what shows
  // whether the change of case happens.
  EXPECT_TRUE(HasUpperAndLower(Text(c, L, "DefaultTheme")));
}

TEST_F(SampleTreeTest, UsersHaveDistinctIdsMixedCasePasswordsAndValidDates) {
  const auto& L = users::kRecUserDataA37;
  const auto users = Records(dir.Path("data/users.dat"), L.size);
  ASSERT_EQ(users.size(), o.users);
  std::set<std::uint32_t> ids;
  // n is the record number, counted from 1, hence the n - 1 for the index.
  for (std::uint32_t n = 1; n <= users.size(); ++n) {
    const Record& u = users[n - 1];
    const std::uint32_t id = GetU32(u, L["UserId"].offset);
    // An id equal to its record number could not show which of the two a reader had used.
    EXPECT_NE(id, n);
    ids.insert(id);
    EXPECT_TRUE(HasUpperAndLower(Text(u, L, "PlainPassword"))) << Text(u, L, "PlainPassword");
    // These dates are stored as text, eight characters for "MM/DD/YY"; the two below are packed
    // DOS values, found by their offsets 1044 and 1048.
    for (const std::uint32_t date : users::kDateA37) EXPECT_TRUE(IsDateStr(GetStr(u, date, 8))) << GetStr(u, date, 8);
    for (const std::uint32_t dos : {1044u, 1048u}) EXPECT_TRUE(IsValidDos(GetU32(u, L.At(dos).offset)));
  }
  // A repeated id would leave the set smaller than the list.
  EXPECT_EQ(ids.size(), users.size());
}

TEST_F(SampleTreeTest, LastreadFilesNameEveryUserOnceAndAFewNobody) {
  const auto& M = bases::kRecMsgBaseDataA37;
  const auto bases = Records(dir.Path("data/mbases.dat"), M.size);
  ASSERT_EQ(bases.size(), o.msgBases);
  for (const Record& base : bases) {
    // The file name is put together from the record's own fields, as a reader of the base list
    // would do it, so a wrong path shows up as a missing file.
    const std::string stem = OnDisk(dir, Text(base, M, "Path") + Text(base, M, "FileName"));
    EXPECT_EQ(Text(base, M, "Path"), "msgs/");
    // A multiset, so that a user named twice is noticed: 1, 2, 2, 3, 4, 5, 6 would pass for six
    // users in a plain set.
    std::multiset<std::int32_t> inRange;
    int outOfRange = 0;
    for (const Record& r : Records(stem + ".jlr", bases::kRecLastReadData.size)) {
      // Read as signed, so a negative number lands among those out of range. The field is compared
      // with record numbers from 1 to the user count, not with the shuffled ids of "users.dat".
      const std::int32_t n = GetI32(r, bases::kRecLastReadData["UserId"].offset);
      if (n >= 1 && n <= static_cast<std::int32_t>(o.users)) inRange.insert(n);
      else ++outOfRange;
    }
    std::multiset<std::int32_t> everyUser;
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(o.users); ++n) everyUser.insert(n);
    EXPECT_EQ(inRange, everyUser);
    EXPECT_EQ(outOfRange, 3);
    // The scan file has exactly one record for each user, without the three additional ones of the
    // lastread file.
    EXPECT_EQ(SizeOf(stem + ".scn"), std::uintmax_t{o.users} * bases::kRecScanDataA19Msg.size);
  }
}

TEST_F(SampleTreeTest, FileListsNameFilesThatExistSaveTheMissingShare) {
  const auto& F = bases::kRecFileBaseDataA37;
  const auto& D = bases::kRecFileListDataA47;
  const auto bases = Records(dir.Path("data/fbases.dat"), F.size);
  ASSERT_EQ(bases.size(), o.fileBases);
  for (const Record& base : bases) {
    const std::string fileName = Text(base, F, "FileName");
    const std::string path = OnDisk(dir, Text(base, F, "Path"));
    const auto list = Records(dir.Path("data/" + fileName + ".dir"), D.size);
    ASSERT_EQ(list.size(), o.filesPerBase);
    std::uint32_t missing = 0;
    std::set<std::string> names;
    for (const Record& r : list) {
      const std::string name = Text(r, D, "FileName");
      names.insert(name);
      EXPECT_TRUE(IsValidDos(GetU32(r, D.At(75).offset)));
      if (!fs::exists(path + name)) {
        // A file that is absent is counted and has no size to compare; the total is checked after
        // the loop.
        ++missing;
        continue;
      }
      // The size in the record must be that of the file on the disk.
      EXPECT_EQ(SizeOf(path + name), GetU32(r, D.At(71).offset)) << name;
    }
    // Names must differ within a list, or two entries would share one file and the counts below
    // would not add up.
    EXPECT_EQ(names.size(), list.size());
    EXPECT_EQ(missing, MissingFilesPerBase(o));
    // Counted from the directory's side, which also catches a file that no list names. For the
    // small tree this is 8 - 2 = 6.
    EXPECT_EQ(FilesIn(path), o.filesPerBase - missing);
    const auto scans = Records(dir.Path("data/" + fileName + ".scn"), bases::kRecScanDataA19File.size);
    ASSERT_EQ(scans.size(), o.users);
    for (const Record& s : scans) EXPECT_TRUE(IsValidDos(GetU32(s, bases::kRecScanDataA19File["ScanDate"].offset)));
  }
}

TEST_F(SampleTreeTest, ThemesHaveTheirDirectoriesPromptFilesAndTheToolFiles) {
  const auto& T = themes::kRecThemeDataA3;
  const auto recs = Records(dir.Path("data/theme.dat"), T.size);
  ASSERT_EQ(recs.size(), o.themes);
  // Collected over all themes and directories: the test asks that the four turn up somewhere and
  // leaves open where.
  std::set<std::string> tools;
  for (const Record& r : recs) {
    std::size_t files = 0;
    for (const std::string_view field : {"TextPath", "MenuPath", "ScriptPath"}) {
      const std::string path = OnDisk(dir, Text(r, T, field));
      ASSERT_TRUE(fs::is_directory(path)) << path;
      for (const auto& e : fs::directory_iterator(path)) {
        const std::string name = e.path().filename().string();
        // Tool files are set aside so that they do not disturb the count of the theme's own files.
        if (name == "ZEDA" || name == "qorl" || name == "Zeda.ini" || name == "ZEDA.DOC") tools.insert(name);
        else ++files;
      }
    }
    // The option gives the total over a theme's three directories, so the count runs across them
    // and is compared once per theme.
    EXPECT_EQ(files, o.themeFiles);
    EXPECT_TRUE(fs::is_regular_file(dir.Path("data/" + Text(r, T, "FileName") + ".txt")));
  }
  EXPECT_EQ(tools, (std::set<std::string>{"ZEDA", "ZEDA.DOC", "Zeda.ini", "qorl"}));
  EXPECT_TRUE(fs::is_regular_file(dir.Path("data/default.bak")));
  // The default prompt set holds every prompt number once.
  const std::string prompts = dir.Read("data/prompts.dat");
  // A line counts when its first character is a digit. The cast matters because isdigit is
  // undefined for a negative char, which a byte above 127 can be.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < prompts.size(); at = prompts.find('\n', at) + 1)
    lines += std::isdigit(static_cast<unsigned char>(prompts[at])) ? 1 : 0;
  EXPECT_EQ(lines, themes::kPromptCount);
}

TEST_F(SampleTreeTest, SmallListsHaveTheirRecordCounts) {
  // The counts 3, 2, 3 and 2 are written out because none of the options in Small() sets them.
  EXPECT_EQ(SizeOf(dir.Path("data/groups_g.dat")), 3u * config::kRecGroupData110.size);
  EXPECT_EQ(SizeOf(dir.Path("data/groups_f.dat")), 2u * config::kRecGroupData110.size);
  EXPECT_EQ(SizeOf(dir.Path("data/event.dat")), 3u * events::kRecEventDataA37.size);
  EXPECT_EQ(SizeOf(dir.Path("data/servers.dat")), 2u * events::kRecServerDataA37.size);
}

// ---- sizes -------------------------------------------------------------------------

struct SizeCase {
  // Becomes part of the test's name, so it may hold letters and digits but no spaces or dots.
  const char* name;
  // The cases below fill these by position, so a new field must be added to every case in the same
  // place.
  std::uint32_t users, msgBases, fileBases, files, themes, themeFiles, missingPercent;
  // Worked out by hand. Other tests take MissingFilesPerBase as their expected value, so it needs
  // one check that does not use it.
  std::uint32_t expectedMissing;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// structure.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SampleSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SampleSizeTest, FileSizesFollowTheOptions) {
  const SizeCase& c = GetParam();
  Options o;
  o.users = c.users;
  o.msgBases = c.msgBases;
  o.fileBases = c.fileBases;
  o.filesPerBase = c.files;
  o.themes = c.themes;
  o.themeFiles = c.themeFiles;
  o.missingPercent = c.missingPercent;
  // Checked before the tree is made, since the file counts below build on it. In "Small", 10
  // percent of 5 files is half a file and must give 1; in "Odd", 25 percent of 12 gives 3.
  ASSERT_EQ(MissingFilesPerBase(o), c.expectedMissing);
  ScratchDir dir;
  Make(dir, o);
  EXPECT_EQ(SizeOf(dir.Path("data/users.dat")), std::uintmax_t{c.users} * users::kRecUserDataA37.size);
  EXPECT_EQ(SizeOf(dir.Path("data/mbases.dat")), std::uintmax_t{c.msgBases} * bases::kRecMsgBaseDataA37.size);
  EXPECT_EQ(SizeOf(dir.Path("data/fbases.dat")), std::uintmax_t{c.fileBases} * bases::kRecFileBaseDataA37.size);
  EXPECT_EQ(SizeOf(dir.Path("data/theme.dat")), std::uintmax_t{c.themes} * themes::kRecThemeDataA3.size);
  // The first message base is called "general", so its lastread file exists exactly when there is
  // at least one base.
  EXPECT_EQ(fs::exists(dir.Path("msgs/general.jlr")), c.msgBases > 0);
  if (c.msgBases > 0) {
    // One record for each user and three that name nobody.
    EXPECT_EQ(SizeOf(dir.Path("msgs/general.jlr")), std::uintmax_t{c.users + 3} * bases::kRecLastReadData.size);
  }
  if (c.fileBases > 0) {
    EXPECT_EQ(SizeOf(dir.Path("data/UTILS.dir")), std::uintmax_t{c.files} * bases::kRecFileListDataA47.size);
    EXPECT_EQ(SizeOf(dir.Path("data/UTILS.scn")), std::uintmax_t{c.users} * bases::kRecScanDataA19File.size);
    // The lists carry the name in capitals, "UTILS", while the directory is in small letters; on a
    // case-sensitive file system both spellings have to match.
    EXPECT_EQ(FilesIn(dir.Path("files/utils")), c.files - c.expectedMissing);
  }
  if (c.themes > 0) {
    const std::size_t inDefault =
        FilesIn(dir.Path("text/Default")) + FilesIn(dir.Path("menus/Default")) + FilesIn(dir.Path("scripts/Default"));
    // The first theme carries the four tool files on top of the number asked for.
    EXPECT_EQ(inDefault, c.themeFiles + 4u);  // and the tool files
  }
}

// "Empty" requires the record files to exist with no records. "AllMissing" lists 9 files and has
// none on the disk, yet the directory "files/utils" must still be there to be counted.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SampleSizeTest,
    ::testing::Values(SizeCase{"Empty", 0, 0, 0, 0, 0, 0, 10, 0},
                      SizeCase{"Small", 5, 2, 2, 5, 2, 6, 10, 1},
                      SizeCase{"Odd", 7, 17, 13, 12, 11, 9, 25, 3},
                      SizeCase{"NoneMissing", 3, 1, 1, 9, 1, 1, 0, 0},
                      SizeCase{"AllMissing", 3, 1, 1, 9, 1, 2, 100, 9}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- absolute paths ----------------------------------------------------------------

TEST(SampleTest, AbsolutePathsStartWithTheTreesOwnPath) {
  ScratchDir dir;
  Options o = Small();
  o.absolute = true;
  Make(dir, o);
  // The scratch path may lead through symbolic links, so the expected root is the resolved one,
  // with the trailing slash that the stored root has.
  const std::string root = fs::canonical(dir.Root()).string() + "/";
  const auto& L = config::kRecConfigData;
  const Record c = Records(dir.Path("tavrin.dat"), L.size).at(0);
  EXPECT_EQ(Text(c, L, "SystemPath"), root);
  EXPECT_EQ(Text(c, L, "DataPath"), root + "data/");
  for (const Record& base : Records(dir.Path("data/mbases.dat"), bases::kRecMsgBaseDataA37.size))
    EXPECT_EQ(Text(base, bases::kRecMsgBaseDataA37, "Path"), root + "msgs/");
  // The stored path is used without OnDisk. A relative one would be looked up from the test's
  // working directory.
  for (const Record& base : Records(dir.Path("data/fbases.dat"), bases::kRecFileBaseDataA37.size))
    EXPECT_TRUE(fs::is_directory(Text(base, bases::kRecFileBaseDataA37, "Path")));
  for (const Record& theme : Records(dir.Path("data/theme.dat"), themes::kRecThemeDataA3.size))
    EXPECT_TRUE(fs::is_directory(Text(theme, themes::kRecThemeDataA3, "ScriptPath")));
}

TEST(SampleTest, AbsolutePathsTooLongForTheirFieldsAreRefused) {
  ScratchDir scratch;
  Options o = Small();
  o.absolute = true;
  std::string error;
  // The name alone makes the root at least 72 characters long with its two slashes. A theme path
  // such as "scripts/Default/" adds 16, which gives 88 and passes the 80 of the field wherever the
  // scratch directory lies.
  EXPECT_FALSE(Generate(scratch.Path(std::string(70, 'd')), o, error));
  // Searches for a part of the message, as the length it reports can vary with the scratch
  // directory.
  EXPECT_NE(error.find("more than the 80 of a path field"), std::string::npos) << error;
}

TEST(SampleTest, OnlyANewOrEmptyDirectoryIsWritten) {
  ScratchDir dir;
  dir.Write("keep.txt", "mine");
  std::string error;
  EXPECT_FALSE(Generate(dir.Root(), Small(), error));
  EXPECT_NE(error.find("is not empty"), std::string::npos) << error;
  // A refusal must leave the directory as it was, with nothing added beside the user's file.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.txt"});
  // Directories that do not exist yet are created, parents included. The file in the parent does
  // not matter, as the rule concerns the target itself.
  EXPECT_TRUE(Generate(dir.Path("new/sub"), Small(), error)) << error;
  EXPECT_TRUE(dir.Exists("new/sub/tavrin.dat"));
}

// ---- later revisions ---------------------------------------------------------------

// What the tree looks like at each revision the ladder stops at.
struct RevisionCase {
  // Both the revision asked for and the text expected at the start of the converted "tavrin.dat".
  const char* revision;
  // The size of the whole file, which holds one record; the sizes below are per record and are
  // multiplied by the options' counts.
  std::uintmax_t configSize;
  std::uint32_t msgBaseSize;   // mbases.dat record
  std::uint32_t msgScanSize;   // message-base scan record
  std::uint32_t listSize;      // file list record
  bool indexes;                // ".dfx" files
  bool themeDat;               // "theme.dat" still there
  // Read only while "theme.dat" exists, so it is 0 in the rows without one.
  std::uint32_t themeSize;     // its record
};

void PrintTo(const RevisionCase& c, std::ostream* os) { *os << c.revision; }

class SampleRevisionTest : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(SampleRevisionTest, TheLadderLeavesTheTreeAtTheRevision) {
  const RevisionCase& c = GetParam();
  ScratchDir dir;
  Options o = Small();
  o.revision = c.revision;
  Make(dir, o);
  const Record prefix = test::Bytes(dir.Read("tavrin.dat"));
  // Fatal, so that the version text is not read from a file too short to hold it.
  ASSERT_GE(prefix.size(), 9u);
  EXPECT_EQ(GetStr(prefix, 0, 8), c.revision);
  EXPECT_EQ(SizeOf(dir.Path("tavrin.dat")), c.configSize);
  // The user record has the same size at every revision in the table, which is why it has no
  // column there.
  EXPECT_EQ(SizeOf(dir.Path("data/users.dat")), std::uintmax_t{o.users} * users::kUserSize);
  EXPECT_EQ(SizeOf(dir.Path("data/mbases.dat")), std::uintmax_t{o.msgBases} * c.msgBaseSize);
  EXPECT_EQ(SizeOf(dir.Path("msgs/general.scn")), std::uintmax_t{o.users} * c.msgScanSize);
  EXPECT_EQ(SizeOf(dir.Path("data/UTILS.dir")), std::uintmax_t{o.filesPerBase} * c.listSize);
  EXPECT_EQ(dir.Exists("data/UTILS.dfx"), c.indexes);
  EXPECT_EQ(dir.Exists("data/theme.dat"), c.themeDat);
  // Exactly one of the two forms may exist: the theme list or the new theme directories, whose
  // names are in small letters.
  EXPECT_EQ(dir.Exists("themes/default/theme.ini"), !c.themeDat);
  if (c.themeDat) {
    EXPECT_EQ(SizeOf(dir.Path("data/theme.dat")), std::uintmax_t{o.themes} * c.themeSize);
  }
  // No such file may be left beside "users.dat" once the ladder is done.
  EXPECT_FALSE(dir.Exists("data/users.new"));
}

// Most rows differ from the one before in a single step: at "1.12 A37" the scan record grows from
// 2 to 6 bytes, at "1.12 A39" the base record from 640 to 768, at "1.12 A44" the theme list goes,
// and at "1.12 A49" the list record grows from 121 to 256. Rows that repeat their neighbour, such
// as "1.12 A40", state that no size changes there.
INSTANTIATE_TEST_SUITE_P(
    Revisions, SampleRevisionTest,
    ::testing::Values(RevisionCase{"1.10 A11", 5282, 640, 2, 121, false, true, 768},
                      RevisionCase{"1.12 A3", 5282, 640, 2, 121, true, true, 768},
                      RevisionCase{"1.12 A19", 5282, 640, 2, 121, true, true, 576},
                      RevisionCase{"1.12 A37", 5282, 640, 6, 121, true, true, 576},
                      RevisionCase{"1.12 A39", 5282, 768, 6, 121, true, true, 576},
                      RevisionCase{"1.12 A40", 5282, 768, 6, 121, true, true, 576},
                      RevisionCase{"1.12 A43", 5282, 768, 6, 121, true, true, 576},
                      RevisionCase{"1.12 A44", 5282, 768, 6, 121, true, false, 0},
                      RevisionCase{"1.12 A46", 5282, 768, 6, 121, true, false, 0},
                      RevisionCase{"1.12 A47", 8192, 768, 6, 121, true, false, 0},
                      RevisionCase{"1.12 A49", 8192, 768, 6, 256, true, false, 0}),
    [](const auto& param) {
      std::string name = param.param.revision;
      // Test names may hold letters, digits and underscores, so "1.12 A39" becomes "V112A39".
      // remove_if moves the kept characters to the front and erase cuts off the rest.
      name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return ch == '.' || ch == ' '; }),
                 name.end());
      return "V" + name;
    });

// Converted in two places, a relative tree gives the same bytes in both.
TEST(SampleTest, ARelativeTreeConvertsToTheSameBytesWhereverItLies) {
  ScratchDir a, b;
  Options o = Small();
  o.revision = "1.12 A49";
  Make(a, o);
  Make(b, o);
  // Times are left out here, so files written at different moments during the two conversions can
  // still compare equal.
  std::map<std::string, std::string> left, right;
  for (const auto& [path, entry] : Snapshot(a)) left[path] = entry.bytes;
  for (const auto& [path, entry] : Snapshot(b)) right[path] = entry.bytes;
  EXPECT_EQ(left, right);
  // Two trees left unconverted would be equal as well; this shows that the ladder ran.
  EXPECT_TRUE(left.count("themes/default/theme.ini"));
}

// The records of an absolute tree lead the whole ladder to the files: the
// old theme data is gone and every listed file on the disk was found.
TEST(SampleTest, AnAbsoluteTreeConvertsCompletely) {
  ScratchDir dir;
  Options o = Small();
  o.absolute = true;
  o.revision = "1.12 A49";
  Make(dir, o);
  // The second theme is checked here, so a conversion that stopped after the first would fail.
  EXPECT_TRUE(dir.Exists("themes/bluewave/theme.ini"));
  EXPECT_TRUE(dir.Exists("ZEDA"));
  EXPECT_FALSE(dir.Exists("text/Default"));
  EXPECT_FALSE(dir.Exists("data/Default.txt"));
  const auto& D = bases::kRecFileListDataA49;
  std::uint32_t found = 0;
  // A listed file found on the disk has a date other than 0. The comparison adds 1 for each of
  // these, and the small tree should reach 8 - 2 = 6.
  for (const Record& r : Records(dir.Path("data/UTILS.dir"), D.size)) found += GetI64(r, D["FileDate"].offset) != 0;
  EXPECT_EQ(found, o.filesPerBase - MissingFilesPerBase(o));
}

// ---- the command line --------------------------------------------------------------

TEST(SampleArgumentsTest, OptionsAreReadWhereverTheyStand) {
  // The directory stands between options, "--absolute" is followed by another option because it
  // takes no value, and the revision keeps its space as a single argument.
  std::string dir, error;
  Options o;
  ASSERT_TRUE(ParseArguments({"--users", "7", "out", "--msgbases", "3", "--filebases", "4", "--files", "9",
                              "--themes", "5", "--theme-files", "11", "--seed", "42", "--absolute",
                              "--missing-percent", "0", "--revision", "1.12 A43"},
                             dir, o, error))
      << error;
  EXPECT_EQ(dir, "out");
  EXPECT_EQ(o.users, 7u);
  EXPECT_EQ(o.msgBases, 3u);
  EXPECT_EQ(o.fileBases, 4u);
  EXPECT_EQ(o.filesPerBase, 9u);
  EXPECT_EQ(o.themes, 5u);
  EXPECT_EQ(o.themeFiles, 11u);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.absolute);
  EXPECT_EQ(o.missingPercent, 0u);
  EXPECT_EQ(o.revision, "1.12 A43");
}

TEST(SampleArgumentsTest, LargeIsTheBenchmarkSizeThatOtherOptionsRefine) {
  std::string dir, error;
  Options o;
  // "--users" stands ahead of "--large" and must still win, so the large sizes may not overwrite a
  // value given earlier on the line.
  ASSERT_TRUE(ParseArguments({"--users", "7", "big", "--large"}, dir, o, error)) << error;
  EXPECT_EQ(o.users, 7u);
  EXPECT_EQ(o.msgBases, LargeOptions().msgBases);
  EXPECT_EQ(o.filesPerBase, 1000u);
}

TEST(SampleArgumentsTest, LinesItDoesNotUnderstandAreRefused) {
  // The messages are compared in full, so a change of wording has to be made here too. "-1" must
  // be taken as the value of "--users" and not as an option, "1.12 A45" lies between two known
  // revisions without being one, and 101 is the first percentage past the limit.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no directory given"},
      {{"a", "b"}, "more than one directory: a and b"},
      {{"a", "--users"}, "--users needs a value"},
      {{"a", "--users", "x7"}, "--users takes a whole number, not \"x7\""},
      {{"a", "--users", "-1"}, "--users takes a whole number, not \"-1\""},
      {{"a", "--colour", "red"}, "unknown option --colour"},
      {{"a", "--revision", "1.12 A45"}, "unknown revision \"1.12 A45\""},
      {{"a", "--missing-percent", "101"}, "--missing-percent must lie between 0 and 100"},
  };
  for (const auto& [args, message] : cases) {
    // Declared inside the loop, so that no case sees the directory, options or message of the one
    // before.
    std::string dir, error;
    Options o;
    EXPECT_FALSE(ParseArguments(args, dir, o, error)) << message;
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace tav::sample
