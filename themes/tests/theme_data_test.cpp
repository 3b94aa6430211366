// Tests of the theme record conversion from 768-byte to 576-byte records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/console.h"
#include "lib/prefix.h"
#include "lib/tests/faults.h"
#include "lib/tests/scratch.h"
#include "themes/steps.h"
#include "themes/tests/fixtures.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

using tav::test::ScratchDir;
using test::Concat;

constexpr const char* kLabel = "Updating Theme definitions: 1.10 -> 1.12 : ";

// An old record whose every byte tells where it came from, with length
// bytes that stay inside their fields except FileName's, which overflows.
ThemeRecordA3 PatternedOldRecord(std::uint8_t seed) {
  ThemeRecordA3 r{};
  // The cast keeps the value modulo 256. As 7 is odd, values repeat no sooner than 256 bytes on,
  // so a byte taken from a nearby wrong offset shows: with seed 1, offsets 2 and 3 hold 15 and 22.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7 + seed);
  r[4] = 25;   // FileName: str[20] with a length byte of 25 is cut to 20
  r[25] = 40;  // Name
  r[66] = 3;
  r[147] = 80;
  // Length 0 with patterned bytes behind it: the new field must come out zero, without the old
  // leftovers.
  r[228] = 0;
  r[309] = 12;
  return r;
}

// The expected new record, written out byte range by byte range.
ThemeRecordA19 ExpectedNewRecord(const ThemeRecordA3& old) {
  // Starts all zero, so whatever the steps below do not fill, such as a string field past its
  // length, is expected to be zero.
  ThemeRecordA19 n{};
  const auto copy = [&](std::size_t to, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) n[to + i] = old[from + i];
  };
  copy(0, 0, 4);
  for (auto [offset, capacity] : {std::pair{4, 20}, {25, 40}, {66, 80}, {147, 80}, {228, 80}, {309, 80}}) {
    // For FileName, min(25, 20) gives 20: the new length byte is 20 and bytes 5 to 24 are copied,
    // ending just before Name's length byte at 25.
    const std::size_t len = std::min<std::size_t>(old[offset], capacity);
    n[offset] = static_cast<std::uint8_t>(len);
    copy(offset + 1, offset + 1, len);
  }
  copy(390, 390, 7);
  const std::uint8_t fixed[] = {0, 93, 9, 91, 9};
  for (std::size_t i = 0; i < 5; ++i) n[397 + i] = fixed[i];
  // Old byte 397 is not carried over; five fixed bytes stand in its place. From here the new
  // offset is the old one plus 4, up to the viewer bar, before which 13 old bytes (455 to 467) are
  // skipped.
  copy(402, 398, 1);
  copy(403, 399, 2);
  copy(405, 401, 2);
  copy(407, 403, 52);   // four bars
  copy(459, 468, 13);   // the viewer bar
  copy(472, 559, 11);   // colours and the byte after them
  // Ten old bytes, 570 to 579, spread over 16: positions 1 and 9 are zero and the last four are
  // fixed.
  const std::uint8_t box1[16] = {old[570], 0,        old[571], old[572], old[573], old[574], old[575], old[576],
                                 old[577], 0,        old[578], old[579], 113,      127,      30,       31};
  for (std::size_t b = 0; b < 4; ++b)
    for (std::size_t i = 0; i < 16; ++i) n[483 + 16 * b + i] = box1[i];
  // Has to follow the loop above, since it overwrites part of the second box at 499 = 483 + 16.
  // Positions 1, 6, 7 and 10 are not listed and keep what the first box has there.
  const std::pair<std::size_t, std::uint8_t> box2[] = {{0, 1},  {2, 9},  {3, 1},   {4, 9},   {5, 9},   {8, 11},
                                                       {9, 0},  {11, 7}, {12, 7},  {13, 15}, {14, 31}, {15, 27}};
  for (auto [at, value] : box2) n[499 + at] = value;
  return n;
}

class ConvertThemeDataTest : public ::testing::Test {
 protected:
  void SetUp() override { Prefix().SetDataPath(dir.Root()); }

  ProgramEnd Run() {
    console::Capture cap;
    const ProgramEnd end = ConvertThemeData();
    output = cap.Text();
    return end;
  }

  ScratchDir dir;
  std::string output;
};

TEST_F(ConvertThemeDataTest, ConvertsEveryWholeRecordAndDropsTheTrailingPart) {
  // Different seeds make the two records differ, so a swapped or repeated record is noticed. The
  // 700 extra bytes fall short of an old record's 768.
  const std::vector<ThemeRecordA3> old = {PatternedOldRecord(1), PatternedOldRecord(200)};
  dir.Write("theme.dat", Concat(old, std::string(700, 'x')));

  EXPECT_EQ(Run(), std::nullopt);

  EXPECT_EQ(output, std::string(kLabel) + "DONE\n");
  EXPECT_EQ(dir.Read("theme.dat"), Concat(std::vector{ExpectedNewRecord(old[0]), ExpectedNewRecord(old[1])}));
  EXPECT_FALSE(dir.Exists("theme.new"));
}

TEST_F(ConvertThemeDataTest, BoxStylesThreeAndFourRepeatStyleOneAndTheTailIsZero) {
  ThemeRecordA19 n{};
  ConvertThemeRecord(PatternedOldRecord(9), n);
  for (int box = 3; box <= 4; ++box)
    EXPECT_TRUE(std::equal(n.begin() + BoxOffset(1), n.begin() + BoxOffset(2), n.begin() + BoxOffset(box))) << box;
  // Four boxes of 16 bytes from 483 end at 547, which leaves 29 bytes of the 576.
  EXPECT_TRUE(std::all_of(n.begin() + 547, n.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(GetStr(n, 4, 20).size(), 20u);
}

TEST_F(ConvertThemeDataTest, EmptyFileStaysEmpty) {
  dir.Write("theme.dat", "");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(output, std::string(kLabel) + "DONE\n");
  EXPECT_TRUE(dir.Exists("theme.dat"));
  EXPECT_EQ(dir.Read("theme.dat"), "");
}

TEST_F(ConvertThemeDataTest, MissingThemeFileEndsTheProgramWithStatusZero) {
  // A result of 0 is not an empty result: the program ends here, though with the status of
  // success.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(output, std::string(kLabel) + "Unable to open theme.dat\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

TEST_F(ConvertThemeDataTest, WorkFileThatCannotBeCreatedKeepsThemeDat) {
  const std::string original = Concat(std::vector{PatternedOldRecord(3)});
  dir.Write("theme.dat", original);
  dir.MakeDir("theme.new");  // a directory cannot be created as a file

  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(output, std::string(kLabel) + "Unable to create theme.new\n");
  EXPECT_EQ(dir.Read("theme.dat"), original);
}

TEST_F(ConvertThemeDataTest, ReadErrorKeepsThemeDatAndRemovesTheWorkFile) {
  const std::string original = Concat(std::vector{PatternedOldRecord(3), PatternedOldRecord(4)});
  dir.Write("theme.dat", original);
  // The file loses its second record after it was measured: that read fails.
  test::DisturbOnce cut("theme.new", [&] { ASSERT_EQ(::truncate(dir.Path("theme.dat").c_str(), 768), 0); });

  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(output, std::string(kLabel) + "Unable to read theme.dat\n");
  EXPECT_EQ(dir.Read("theme.dat"), original.substr(0, 768));
  EXPECT_FALSE(dir.Exists("theme.new"));
}

TEST_F(ConvertThemeDataTest, WriteErrorKeepsThemeDatAndRemovesTheWorkFile) {
  // Written before the limit: 1536 bytes, of which the new file needs 1152.
  const std::string original = Concat(std::vector{PatternedOldRecord(5), PatternedOldRecord(6)});
  dir.Write("theme.dat", original);
  // Declared outside the block so that the limit is gone again before the checks run.
  ProgramEnd end;
  {
    // The first new record, 576 bytes, fits below the limit; the second would bring the file to
    // 1152.
    tav::test::FileSizeLimit limit(1000);
    end = Run();
  }
  EXPECT_EQ(end, 1);
  EXPECT_EQ(output, std::string(kLabel) + "Unable to write theme.new\n");
  EXPECT_EQ(dir.Read("theme.dat"), original);
  EXPECT_FALSE(dir.Exists("theme.new"));
}

}  // namespace
}  // namespace tav::themes
