// The configuration record steps on small "tavrin.dat" fixtures: console
// text, the exact bytes written, and the failure paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/steps.h"
#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/prefix.h"
#include "lib/tests/faults.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using Record = std::vector<std::uint8_t>;

constexpr std::size_t kSize = 5282;
constexpr std::size_t kA47Size = 8192;
// Each block starts 35 bytes after the one before, as in 2656 + 35 = 2691. The tests spell out
// their offsets and do not include layouts.h, so a wrong offset there shows up as a failure here.
constexpr std::size_t kBlocks[4] = {2656, 2691, 2726, 2761};
// Some steps print their label with a leading "- " and some without; each Step entry carries the
// form its function must print.
const std::string kListedLabel = "- Updating Base configuration to 1.12 : ";
const std::string kLabel = "Updating Base configuration to 1.12 : ";

// Distinct non-zero bytes, never 0xEE (the marker of dropped stretches).
Record Pattern(std::size_t size) {
  Record r(size);
  // 7 and 200 share no factor, so any 200 neighbouring bytes differ before the sequence repeats.
  // Values run from 1 to 200, below 0xEE (238): byte 0 is 1, byte 1 is 8 and byte 29 is 1 + 203 %
  // 200 = 4.
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(1 + (i * 7) % 200);
  return r;
}

Record Slice(const Record& r, std::size_t offset, std::size_t count) {
  return Record(r.begin() + static_cast<std::ptrdiff_t>(offset),
                r.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// One conversion under test. `name` labels failures and is also compared with "A46" where that
// step needs other treatment.
struct Step {
  const char* name;
  std::function<bool()> run;
  std::string label;
};

// The steps that keep the 5282-byte layout. The order matters: the test of the part-way write
// takes the first three by index, so A46, which does not cut the file, has to stay last. Tests
// that also want A47 add it to their own copy.
const std::vector<Step>& InPlaceSteps() {
  static const std::vector<Step> steps = {
      {"A39", ConvertConfigA39, kListedLabel},
      {"A40", ConvertConfigA40, kLabel},
      {"Themes", ConvertConfigThemes, kLabel},
      {"A46", [] { ConvertConfigA46(); return true; }, kListedLabel},
  };
  return steps;
}

// Runs each test in a scratch directory that is both the current directory, where the steps open
// "tavrin.dat", and the data directory, where the group files are looked up.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The prefix is shared by the whole program, so it is reset here; otherwise a system path set
    // by one test would reach the next.
    Prefix() = ConfigPrefix{};
    Prefix().SetDataPath(dir_.Root());
  }
  void WriteConfig(const Record& r) { dir_.Write("tavrin.dat", r); }
  Record ReadConfig() const { return dir_.ReadBytes("tavrin.dat"); }

  test::ScratchDir dir_;
  // Has to be declared after `dir_`: it is initialised from that directory's root, and being
  // destroyed first, it is gone before the directory is.
  test::InDir in_{dir_.Root()};
};

TEST_F(ConfigTest, MissingFileIsReportedAndNothingIsCreated) {
  std::vector<Step> steps = InPlaceSteps();
  steps.push_back({"A47", ConvertConfigA47, kLabel});
  // 67 bytes are one whole record of the 1.12 A3 layout, so a rebuild started by mistake would
  // succeed and change the file to 206 bytes.
  dir_.Write("groups_g.dat", std::string(67, 'g'));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    console::Capture cap;
    const bool ok = step.run();
    // ConvertConfigA46 returns nothing and its wrapper always answers true, so for that step only
    // the console text tells whether it failed.
    if (std::string(step.name) != "A46") {
      EXPECT_FALSE(ok);
    }
    EXPECT_EQ(cap.Text(), step.label + "CANNOT OPEN TAVRIN.DAT\n");
    EXPECT_FALSE(dir_.Exists("tavrin.dat"));
  }
  // Without the record the group files are not rebuilt either.
  EXPECT_EQ(dir_.Read("groups_g.dat"), std::string(67, 'g'));
}

TEST_F(ConfigTest, ShortFileIsPaddedWithZeroBytes) {
  for (const Step& step : InPlaceSteps()) {
    SCOPED_TRACE(step.name);
    // The file ends just before ThemePath at 341, so each field from there on must come from the
    // zeroed read buffer.
    const Record prefix = Pattern(341);
    WriteConfig(prefix);
    console::Capture cap;
    EXPECT_TRUE(step.run());
    const Record r = ReadConfig();
    ASSERT_EQ(r.size(), kSize);
    // The comparison starts at 17 because A39 clears the four bytes at 13; none of the four steps
    // changes anything from 17 to 340.
    EXPECT_EQ(Record(r.begin() + 17, r.begin() + 341), Record(prefix.begin() + 17, prefix.end()));
    // No step puts a non-zero value at or after 4900, the last one being A40's number at 4889 to
    // 4892, so this stretch shows the padding itself.
    EXPECT_EQ(Record(r.begin() + 4900, r.end()), Record(kSize - 4900, 0));
  }
}

TEST_F(ConfigTest, A39ChangesOnlyItsFields) {
  Record r = Pattern(kSize);
  PutStr(r, 503, 80, "Main menu");
  // Longer than the text that replaces it: the nine characters of "Main menu" cover "old text "
  // and leave "abc" behind the new text, which the exact comparison below expects to find.
  PutStr(r, 4558, 80, "old text abc");
  WriteConfig(r);

  Record want = r;
  // Offset and length of each stretch that A39 sets to zero. The 210 bytes at 2586 are the 70-byte
  // stretch plus four blocks of 35, and the 399 at 4883 reach the end of the record at 5282.
  const std::pair<std::size_t, std::size_t> cleared[] = {
      {13, 4}, {1137, 21}, {2586, 210}, {4391, 22}, {4414, 22}, {4471, 33},
      {4525, 1}, {4639, 7}, {4728, 1}, {4735, 31}, {4883, 399}};
  for (auto [offset, count] : cleared) ZeroBytes(want, offset, count);
  want[4727] = 1;
  PutStr(want, 4558, 80, "Main menu");  // the old characters behind the text stay

  console::Capture cap;
  EXPECT_TRUE(ConvertConfigA39());
  EXPECT_EQ(cap.Text(), kListedLabel + "Success\n");
  EXPECT_EQ(ReadConfig(), want);
  // `want` equals the file by now, so this shows that the text at 503 was copied to 4558 and not
  // moved.
  EXPECT_EQ(GetStr(want, 503, 80), "Main menu");
}

// The 35 bytes of a time-format block with the given first byte.
Record Block(std::uint8_t first) {
  // Starts from zeros, so the six bytes behind the 19 characters of the format, 29 to 34, are
  // zero. A block in a file matches this only if those bytes were cleared beforehand.
  Record b(35, 0);
  b[0] = first;
  PutU16(b, 2, 9);
  PutU32(b, 4, 1000);
  b[8] = 1;
  PutStr(b, 9, 25, "YYYY.MM.DD HH:II:SS");
  return b;
}

Record BlockAt(const Record& r, std::size_t offset) { return Record(r.begin() + offset, r.begin() + offset + 35); }

TEST_F(ConfigTest, TimeFormatBlocksThroughA39A40AndA46) {
  WriteConfig(Pattern(kSize));
  console::Capture cap;
  // A39 has to run first: it zeroes the blocks, and A40 then writes only the characters of its
  // format text. Without it pattern bytes would remain behind the text and the blocks would differ
  // from Block(0).
  ASSERT_TRUE(ConvertConfigA39());
  ASSERT_TRUE(ConvertConfigA40());
  for (std::size_t at : kBlocks) EXPECT_EQ(BlockAt(ReadConfig(), at), Block(0)) << at;
  ConvertConfigA46();
  const Record r = ReadConfig();
  for (std::size_t at : kBlocks) {
    EXPECT_EQ(BlockAt(r, at), Block(1)) << at;
    EXPECT_EQ(r[at], 1);
    EXPECT_EQ(r[at + 1], 0);
    EXPECT_EQ(GetU16(r, at + 2), 9);
    EXPECT_EQ(GetU32(r, at + 4), 1000u);
    EXPECT_EQ(r[at + 8], 1);
    EXPECT_EQ(GetStr(r, at + 9, 25), "YYYY.MM.DD HH:II:SS");
  }
  // There are no group files in this test, and the group line still ends in "Done" because a group
  // file that cannot be opened is skipped.
  EXPECT_EQ(cap.Text(), kListedLabel + "Success\n" + kLabel + "Success\n" + kListedLabel + "Done\n" +
                            "- Updating group data                 : Done\n");
}

TEST_F(ConfigTest, A40ChangesOnlyItsFields) {
  Record r = Pattern(kSize);
  WriteConfig(r);
  Record want = r;
  for (std::size_t at : kBlocks) {
    // The copy covers the 9 bytes before the text, its length byte and 19 characters, 29 of the 35
    // bytes; the last six keep the pattern because A39 has not run here.
    const Record b = Block(0);
    // A text assignment: the characters behind the 19 of the format stay.
    std::copy(b.begin(), b.begin() + 9 + 1 + 19, want.begin() + static_cast<std::ptrdiff_t>(at));
  }
  want[4124] = 50;
  // Six single bytes and then a little-endian 32-bit number: 1000 is 0x3E8, stored as E8 03 00 00.
  const std::uint8_t tail[] = {1, 7, 0, 0, 0, 0, 0xE8, 0x03, 0, 0};  // 4883 to 4892, 1000 at 4889
  std::copy(std::begin(tail), std::end(tail), want.begin() + 4883);

  console::Capture cap;
  EXPECT_TRUE(ConvertConfigA40());
  EXPECT_EQ(cap.Text(), kLabel + "Success\n");
  EXPECT_EQ(ReadConfig(), want);
}

TEST_F(ConfigTest, ThemesBuildsThemePathFromTheRecordsSystemPath) {
  struct Case {
    std::string systemPath;
    std::string themePath;
  };
  // 74 characters and the 7 of "themes/" make 81, one more than the field holds, so exactly the
  // last character is lost.
  const std::string path74(74, 's');
  const std::string path80(80, 'p');
  const Case cases[] = {
      {"/bbs/", "/bbs/themes/"},
      {path80, path80},               // nothing of "themes/" fits
      {path74, path74 + "themes"},    // the "/" is cut off at 80
  };
  // Differs from each path in the table, so a step that took the system path from the prefix
  // instead of the record would fail.
  Prefix().SetSystemPath("/not/this/one/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemPath);
    Record r(kSize, 0);
    PutStr(r, 17, 80, c.systemPath);
    WriteConfig(r);
    console::Capture cap;
    EXPECT_TRUE(ConvertConfigThemes());
    EXPECT_EQ(cap.Text(), kLabel + "Success\n");
    EXPECT_EQ(GetStr(ReadConfig(), 341, 80), c.themePath);
  }
}

TEST_F(ConfigTest, ThemesLowerCasesTheThemeNameAndRepeatsTheA40Settings) {
  Record r = Pattern(kSize);
  PutStr(r, 17, 80, "/bbs/");
  // Covers the edges of the lower-casing: "Z" is the last letter to change, while "_", the digit
  // and the byte 0xC4 must stay. The "-" also ends the hex escape, which would swallow a hex digit
  // placed directly after it.
  PutStr(r, 1158, 20, "Default\xC4-9_Z");
  WriteConfig(r);
  console::Capture cap;
  ASSERT_TRUE(ConvertConfigA40());
  // The expected record is what A40 left, so the theme step may differ from it only in the two
  // texts set below.
  Record want = ReadConfig();
  PutStr(want, 341, 80, "/bbs/themes/");
  PutStr(want, 1158, 20, "default\xC4-9_z");  // only A to Z change

  EXPECT_TRUE(ConvertConfigThemes());
  EXPECT_EQ(ReadConfig(), want);  // the time-format blocks and 4124 stay as A40 left them
}

TEST_F(ConfigTest, A46SetsTheFirstByteOfEachBlockAndKeepsTheFileLength) {
  // 18 bytes longer than the record. A46 rewrites the first 5282 bytes without cutting, so the
  // file must stay at 5300 bytes with those 18 unchanged.
  Record r = Pattern(kSize + 18);
  WriteConfig(r);
  dir_.Write("groups_g.dat", Record(67, 0));
  Record want = r;
  for (std::size_t at : kBlocks) want[at] = 1;

  console::Capture cap;
  ConvertConfigA46();
  EXPECT_EQ(ReadConfig(), want);
  // One 67-byte record went in, so one 206-byte record must come out.
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat").size(), 206u);
  EXPECT_EQ(cap.Text(), kListedLabel + "Done\n- Updating group data                 : Done\n");
}

// A refused write must leave the old record in place and say so; writing
// first and cutting afterwards never leaves an empty "tavrin.dat".
TEST_F(ConfigTest, FailedWriteKeepsTheFileAndPrintsAnError) {
  std::vector<Step> steps = InPlaceSteps();
  steps.push_back({"A47", ConvertConfigA47, kLabel});
  const Record r = Pattern(kSize);
  // A valid group record, which A46 would convert to 206 bytes if it went on after its
  // configuration write failed.
  dir_.Write("groups_g.dat", Record(67, 3));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    WriteConfig(r);
    // Lives for one pass of the loop, so the next WriteConfig can replace the file. The file must
    // still open and read under it, since the text expected below is the write error and not the
    // open error.
    test::RefuseChanges refuse("tavrin.dat", test::RefuseChanges::Modify);
    console::Capture cap;
    const bool ok = step.run();
    if (std::string(step.name) != "A46") {
      EXPECT_FALSE(ok);
    }
    EXPECT_EQ(cap.Text(), step.label + "UNABLE TO WRITE TAVRIN.DAT\n");
    EXPECT_EQ(ReadConfig(), r);
  }
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), Record(67, 3));
}

// A write that stops part-way (a full disk) must not leave a shortened
// "tavrin.dat": the record is written over the old one before any cut.
TEST_F(ConfigTest, WriteStoppedPartWayLeavesTheFileItsLength) {
  const std::vector<Step>& steps = InPlaceSteps();
  for (std::size_t i = 0; i < 3; ++i) {  // the three that cut the file
    SCOPED_TRACE(steps[i].name);
    const Record r = Pattern(kSize);
    WriteConfig(r);
    console::Capture cap;
    bool ok = true;
    {
      // 4096 is below the record's 5282 bytes, so the write falls 1186 bytes short. The inner
      // block ends the limit before the results are checked.
      test::FileSizeLimit limit(4096);
      ok = steps[i].run();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(cap.Text(), steps[i].label + "UNABLE TO WRITE TAVRIN.DAT\n");
    const Record now = ReadConfig();
    // The length holds because WriteRecord returns on the failed write before it reaches Truncate.
    ASSERT_EQ(now.size(), kSize);
    EXPECT_EQ(Slice(now, 0, 9), Slice(r, 0, 9));  // the stamp the driver reads
    // Bytes past the limit must be the old ones. Between 9 and 4095 nothing is checked, since old
    // and new bytes may both stand there.
    EXPECT_EQ(Slice(now, 4096, kSize - 4096), Slice(r, 4096, kSize - 4096));
  }
}

// ---- 1.12 A47 ----------------------------------------------------------------

TEST_F(ConfigTest, A47WritesExactly8192BytesWhateverTheInputLength) {
  // An empty file, a short one, an exact one and one longer than the new record; without the cut,
  // the last would keep 9000 - 8192 = 808 old bytes at its end.
  for (std::size_t size : {std::size_t{0}, std::size_t{341}, kSize, std::size_t{9000}}) {
    SCOPED_TRACE(size);
    WriteConfig(Pattern(size));
    console::Capture cap;
    EXPECT_TRUE(ConvertConfigA47());
    EXPECT_EQ(cap.Text(), kLabel + "Success\n");
    EXPECT_EQ(ReadConfig().size(), kA47Size);
  }
}

TEST_F(ConfigTest, A47BuildsAttachPathFromTheNewSystemPath) {
  struct Case {
    std::string systemPath;
    std::string attachPath;
  };
  const std::string path74(74, 'q');
  const std::string path80(80, 'r');
  const Case cases[] = {
      {"/bbs/", "/bbs/attach/"},
      {path74, path74 + "attach"},  // cut at 80: the "/" is lost
      {path80, path80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemPath);
    Record r = Pattern(kSize);
    PutStr(r, 17, 80, c.systemPath);
    WriteConfig(r);
    console::Capture cap;
    ASSERT_TRUE(ConvertConfigA47());
    const Record n = ReadConfig();
    EXPECT_EQ(GetStr(n, 908, 80), c.attachPath);
    EXPECT_EQ(GetStr(n, 17, 80), c.systemPath);
  }
}

// The old record with every dropped stretch marked 0xEE, which the pattern
// never holds, and a few texts placed so their moves can be seen.
Record A46Record() {
  Record r = Pattern(kSize);
  // Matches the rows marked as dropped in RecConfigData; none of these offsets is a source in
  // kConfigToA47.
  const std::pair<std::size_t, std::size_t> dropped[] = {{13, 4},    {827, 81},  {1137, 21}, {2254, 62},
                                                         {2586, 70}, {4391, 22}, {4414, 22}, {4471, 33},
                                                         {4639, 7},  {4735, 31}, {4900, 382}};
  for (auto [offset, count] : dropped) std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(offset), count, 0xEE);
  // Each text names its old offset, because these fields shift in a chain: 746 goes to 422, 422 to
  // 503 and 503 to 4974. A row with the wrong source then shows which field it took.
  PutStr(r, 422, 80, "old 422");
  PutStr(r, 503, 80, "old 503");
  PutStr(r, 746, 80, "old 746");
  PutStr(r, 4558, 80, "old 4558");
  PutStr(r, 1020, 30, "old 1020");
  r[1051] = 200;  // a length byte above the capacity of the str[15]
  return r;
}

std::string Text(const Record& r, std::size_t offset, std::size_t capacity) { return GetStr(r, offset, capacity); }

TEST_F(ConfigTest, A47MovesTextsToTheirNewPlaces) {
  const Record old = A46Record();
  WriteConfig(old);
  console::Capture cap;
  ASSERT_TRUE(ConvertConfigA47());
  const Record n = ReadConfig();

  EXPECT_EQ(Text(n, 422, 80), "old 746");
  EXPECT_EQ(Text(n, 503, 80), "old 422");
  EXPECT_EQ(Text(n, 4974, 80), "old 503");
  EXPECT_EQ(Text(n, 5055, 80), "old 4558");
  EXPECT_EQ(Slice(n, 1020, 31), Record(31, 0));  // empty, whatever the old 1020 held
  EXPECT_EQ(Text(n, 1051, 30), "old 1020");
  // The new field has room for 25 characters, but the limit that counts is the old field's 15;
  // reading more would take in bytes of the neighbouring field at 1067.
  EXPECT_EQ(n[1082], 15);                        // cut to the capacity of the old str[15]
  EXPECT_EQ(Text(n, 1082, 25), Text(old, 1051, 15));

  // One text or an array of `count` texts. Each entry takes its capacity plus one length byte, so
  // entry 1 of the array at 1261 is read at 1261 + 31 = 1292 and expected at 1324 + 31 = 1355.
  struct TextMove {
    std::size_t to, toCapacity, from, fromCapacity, count;
  };
  const TextMove texts[] = {
      {0, 8, 0, 8, 1},        {17, 80, 17, 80, 1},    {341, 80, 341, 80, 1},  {746, 80, 4646, 80, 1},
      {827, 80, 908, 80, 1},  {1108, 25, 1067, 15, 1}, {1188, 20, 1158, 20, 1}, {1249, 20, 4504, 20, 1},
      {1298, 25, 1245, 15, 1}, {1324, 30, 1261, 30, 4}, {1452, 60, 1385, 60, 8}, {1947, 25, 1880, 15, 1},
      {2244, 30, 2161, 30, 3}, {2337, 30, 4526, 30, 1}, {2823, 8, 2796, 8, 30},  {3273, 25, 3066, 25, 30},
      {4731, 80, 3864, 80, 3}, {5239, 30, 4210, 30, 5}, {5427, 60, 4365, 25, 1}, {5554, 60, 4828, 30, 1},
      {5615, 128, 4859, 20, 1},
  };
  for (const TextMove& m : texts) {
    for (std::size_t i = 0; i < m.count; ++i) {
      const std::size_t to = m.to + i * (m.toCapacity + 1);
      // Pattern length bytes go up to 200, so many old texts are cut to their capacity here. The
      // one at 4859 has length byte 14, so its new field at 5615 must hold 14 characters and then
      // 128 - 14 = 114 zeros.
      const std::string text = Text(old, m.from + i * (m.fromCapacity + 1), m.fromCapacity);
      EXPECT_EQ(Text(n, to, m.toCapacity), text) << "new " << to;
      // Characters behind the text of a new field are zero.
      EXPECT_EQ(Slice(n, to + 1 + text.size(), m.toCapacity - text.size()), Record(m.toCapacity - text.size(), 0))
          << "new " << to;
    }
  }
}

TEST_F(ConfigTest, A47MovesBytesToTheirNewPlacesAndDropsTheRest) {
  const Record old = A46Record();
  WriteConfig(old);
  console::Capture cap;
  ASSERT_TRUE(ConvertConfigA47());
  const Record n = ReadConfig();

  // Offsets stand in the order of the Copy rows, new before old, and `count` is in bytes for the
  // whole row, so the four time-format blocks are one move of 140.
  struct ByteMove {
    std::size_t to, from, count;
  };
  // Has one entry for each Copy row of kConfigToA47; a row added there needs an entry here to be
  // checked.
  const ByteMove moves[] = {
      {9, 9, 4},       {1165, 1114, 2},  {1209, 1179, 7},  {1247, 4732, 1},  {1248, 4731, 1},  {1270, 1217, 3},
      {1273, 1220, 2}, {1275, 1222, 2},  {1448, 4437, 1},  {1449, 4730, 1},  {1450, 4438, 1},  {1451, 4894, 1},
      {1940, 1873, 5}, {1945, 1878, 2},  {1973, 1896, 1},  {1974, 1897, 4},  {1978, 1901, 2},  {1980, 4897, 1},
      {1981, 4898, 2}, {1983, 1903, 24}, {2007, 4729, 1},  {2008, 4525, 1},  {2009, 1927, 170}, {2179, 2097, 5},
      {2235, 2153, 3}, {2238, 4766, 1},  {2239, 2156, 5},  {2368, 4470, 1},  {2369, 4733, 2},  {2371, 4557, 1},
      {2372, 4895, 1}, {2373, 2316, 240}, {2773, 2556, 30}, {4573, 2656, 140}, {4713, 3846, 4}, {5136, 4107, 5},
      {5141, 4112, 2}, {5143, 4114, 1},  {5144, 4115, 8},  {5152, 4123, 6},  {5425, 4727, 2},  {5488, 4436, 1},
      {5489, 4413, 1}, {5490, 4896, 1},  {5491, 4882, 1},  {5492, 4893, 1},  {5744, 4880, 2},  {5746, 4883, 6},
      {5752, 4889, 4},
  };
  for (const ByteMove& m : moves) EXPECT_EQ(Slice(n, m.to, m.count), Slice(old, m.from, m.count)) << "new " << m.to;

  // Entries 31 to 50 of the grown arrays, the old field at 13 and the tail.
  const std::pair<std::size_t, std::size_t> zero[] = {
      {13, 4}, {2613, 160}, {2803, 20}, {3093, 180}, {4053, 520}, {5756, 2436}};
  // The lengths are 20 new entries times the entry size, such as 20 * 9 = 180 for the str(8) array
  // at 3093, and 8192 - 5756 = 2436 for the tail.
  for (auto [offset, count] : zero) EXPECT_EQ(Slice(n, offset, count), Record(count, 0)) << "new " << offset;
  // Searches the whole new record, so a dropped byte is found wherever it lands; pattern bytes end
  // at 200 and cannot be mistaken for the marker.
  EXPECT_EQ(std::count(n.begin(), n.end(), 0xEE), 0) << "a dropped stretch was carried";
}

}  // namespace
}  // namespace tav
