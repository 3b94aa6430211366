// The group file conversions through "newgroups.temp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/groups.h"
#include "config/steps.h"
#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/prefix.h"
#include "lib/tests/faults.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using Record = std::vector<std::uint8_t>;

// Checks the group file conversions byte for byte: ConvertGroups turns 63-byte records into
// numbered 67-byte ones, and RebuildGroupFile turns those into 206-byte ones. Each test writes its
// input into a scratch directory, runs a conversion and compares the result with records built by
// the helpers below, whose offsets therefore define the expected formats. Several tests also
// require that the work file is gone afterwards, after success and failure alike.
const std::string kConvertLabel = "Updating group data       : 1.10 -> 1.12 : ";

// Each text takes a length byte plus 30 characters, so the second starts at 31 and the flag sits
// at 62. Unused bytes stay zero, and the comparisons cover them too.
Record Group110(std::string_view first, std::string_view second, std::uint8_t flag) {
  Record r(63, 0);
  PutStr(r, 0, 30, first);
  PutStr(r, 31, 30, second);
  r[62] = flag;
  return r;
}

Record GroupA3(std::int32_t number, std::string_view first, std::string_view second, std::uint8_t flag) {
  Record r(67, 0);
  PutI32(r, 0, number);
  PutStr(r, 4, 30, first);
  PutStr(r, 35, 30, second);
  r[66] = flag;
  return r;
}

// The first text has room for 80 characters and ends at byte 84. Bytes 85 to 166 and 202 to 205
// must be zero in a rebuilt record.
Record GroupA46(std::int32_t number, std::string_view first, std::string_view second, std::uint32_t flags) {
  Record r(206, 0);
  PutI32(r, 0, number);
  PutStr(r, 4, 80, first);
  PutStr(r, 167, 30, second);
  PutU32(r, 198, flags);
  return r;
}

Record Join(std::initializer_list<Record> parts) {
  Record all;
  for (const Record& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class GroupsTest : public ::testing::Test {
 protected:
  // The prefix outlives a single test, so it is reset before it gets this test's directory;
  // otherwise values from an earlier test would carry over.
  void SetUp() override {
    Prefix() = ConfigPrefix{};
    Prefix().SetDataPath(dir_.Root());
  }
  test::ScratchDir dir_;
};

TEST_F(GroupsTest, ConvertGroupsNumbersEachFileFromOne) {
  Record partial(40, 0x55);  // less than one record: dropped
  dir_.Write("groups_g.dat", Join({Group110("General", "All users", 0), Group110("Sysops", "Staff", 1),
                                   Group110("Guests", "", 9), partial}));
  dir_.Write("groups_f.dat", Join({Group110("Files", "Uploads", 0), Group110("Archive", "Old", 255)}));

  console::Capture cap;
  ConvertGroups();
  EXPECT_EQ(cap.Text(), kConvertLabel + "DONE\n");
  // Flag byte 9 comes through unchanged, as does 255 below; only the later rebuild reduces them to
  // 1.
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), Join({GroupA3(1, "General", "All users", 0), GroupA3(2, "Sysops", "Staff", 1),
                                                  GroupA3(3, "Guests", "", 9)}));
  EXPECT_EQ(dir_.ReadBytes("groups_f.dat"), Join({GroupA3(1, "Files", "Uploads", 0), GroupA3(2, "Archive", "Old", 255)}));
  EXPECT_FALSE(dir_.Exists("newgroups.temp"));
}

TEST_F(GroupsTest, ConvertGroupsSkipsAMissingFile) {
  dir_.Write("groups_g.dat", Group110("General", "All", 1));
  console::Capture cap;
  ConvertGroups();
  // A missing groups_f.dat does not change the DONE result, and it is not created.
  EXPECT_EQ(cap.Text(), kConvertLabel + "DONE\n");
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), GroupA3(1, "General", "All", 1));
  EXPECT_FALSE(dir_.Exists("groups_f.dat"));
  EXPECT_FALSE(dir_.Exists("newgroups.temp"));
}

TEST_F(GroupsTest, AnEmptyGroupFileStaysEmpty) {
  dir_.Write("groups_g.dat", Record{});
  EXPECT_EQ(RebuildGroupFile("groups_g.dat"), "");
  EXPECT_TRUE(dir_.Exists("groups_g.dat"));
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), Record{});
  EXPECT_EQ(ConvertGroupFile("groups_g.dat"), "");
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), Record{});
}

TEST_F(GroupsTest, RebuildSetsGroupFlagsFromAnyNonZeroFlagByte) {
  struct Case {
    std::uint8_t flagByte;
    std::uint32_t groupFlags;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {128, 1}, {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.flagByte});
    // Number 7 on the only record shows that the rebuild keeps the stored number instead of
    // counting positions.
    dir_.Write("groups_g.dat", GroupA3(7, "First", "Second", c.flagByte));
    EXPECT_EQ(RebuildGroupFile("groups_g.dat"), "");
    EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), GroupA46(7, "First", "Second", c.groupFlags));
  }
}

TEST_F(GroupsTest, RebuildCarriesNumbersAndTextsAndDropsAPartialRecord) {
  Record damaged = GroupA3(-3, "", "x", 0);
  damaged[4] = 200;  // a length byte above the capacity reads as 30 characters
  // Fills bytes 5 to 34 with f to z, then a to i. Byte 35 is the second text's length, so taking
  // more than 30 characters would run into that field.
  for (std::size_t i = 5; i < 35; ++i) damaged[i] = static_cast<std::uint8_t>('a' + i % 26);
  dir_.Write("groups_f.dat", Join({GroupA3(12, std::string(30, 'T'), "Files", 1), damaged, Record(66, 1)}));

  EXPECT_EQ(RebuildGroupFile("groups_f.dat"), "");
  const std::string cut(damaged.begin() + 5, damaged.begin() + 35);
  EXPECT_EQ(dir_.ReadBytes("groups_f.dat"),
            Join({GroupA46(12, std::string(30, 'T'), "Files", 1), GroupA46(-3, cut, "x", 0)}));
  EXPECT_FALSE(dir_.Exists("newgroups.temp"));
}

TEST_F(GroupsTest, AGroupFileThatCannotBeReplacedIsLeftAlone) {
  const Record old = GroupA3(1, "General", "All", 1);
  dir_.Write("groups_g.dat", old);
  test::RefuseChanges refuse("newgroups.temp", test::RefuseChanges::Create);
  EXPECT_EQ(RebuildGroupFile("groups_g.dat"), "");  // reported like a missing file: not at all
  // Success returns an empty text too, so only the unchanged bytes show that nothing was replaced.
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), old);
  EXPECT_FALSE(dir_.Exists("newgroups.temp"));
}

TEST_F(GroupsTest, AFailedWriteKeepsTheOldFileAndRemovesTheWorkFile) {
  Record many;
  for (std::int32_t i = 1; i <= 100; ++i) {
    const Record g = GroupA3(i, "Group", "Text", 1);
    many.insert(many.end(), g.begin(), g.end());
  }
  dir_.Write("groups_g.dat", many);  // 6700 bytes; rebuilt they need 20600
  Record config(5282, 0);
  dir_.Write("tavrin.dat", config);
  test::InDir in(dir_.Root());

  console::Capture cap;
  {
    // The old file fits under this limit, but 40 rebuilt records already need 8240 bytes, so the
    // work file cannot be completed. The limit ends with this block, before the checks.
    test::FileSizeLimit limit(8192);
    ConvertConfigA46();
  }
  EXPECT_EQ(cap.Text(), "- Updating Base configuration to 1.12 : Done\n"
                        "- Updating group data                 : UNABLE TO WRITE NEWGROUPS.TEMP\n");
  EXPECT_EQ(dir_.ReadBytes("groups_g.dat"), many);
  EXPECT_FALSE(dir_.Exists("newgroups.temp"));
}

}  // namespace
}  // namespace tav
