// The base lists widened for 1.12 A39: "fbases.dat" and "mbases.dat" to
// their ".new" files.
#include <string>

#include "bases/steps.h"
#include "bases/tests/fixtures.h"

namespace tav {
namespace {

using test::BasesTest;
using test::Concat;
using test::Pattern;
using test::Record;
using test::Zeros;

// 2024-03-15 10:20:30 as a packed DOS date-time, and its second count.
constexpr std::uint32_t kDosDate = (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u;
// The packed form stores years since 1980 and halved seconds, so 2024 goes in as 44 and 30 seconds
// as 15. The second count takes the same clock time as UTC: 19797 whole days plus 37230 seconds,
// which is 10:20:30.
constexpr std::int32_t kUnixDate = 1710498030;

// Exactly 40 and 30 characters, the full capacity of the old fields they fill, so a conversion
// that dropped the last character would show up.
const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
const std::string k30 = "abcdefghijklmnopqrstuvwxyz0123";

// A string field whose bytes behind the text are not zero: they must not
// travel with the text.
void PutStrOverJunk(Record& r, std::size_t offset, std::size_t capacity, const std::string& text) {
  // The text starts one byte behind offset, so the junk does too. It has to go in before PutStr,
  // which then overwrites its front: "second" in a field of 60 leaves 54 junk bytes behind it.
  for (std::size_t i = 0; i < capacity; ++i) r[offset + 1 + i] = 'x';
  PutStr(r, offset, capacity, text);
}

// The old layout has no gaps. Each string takes its capacity plus one byte, so the one at 2 ends
// where 43 begins, and the last ends at 464 + 31 = 495, the record size.
Record OldFileBase(std::uint16_t first) {
  Record r = Zeros(495);
  PutU16(r, 0, first);
  PutStr(r, 2, 40, k40);
  PutStrOverJunk(r, 43, 60, "second");
  PutStr(r, 104, 40, "files1");
  PutStr(r, 145, 20, "s145");
  PutStr(r, 166, 20, "s166");
  const char* six[] = {"one", "two", "three", "four", "five", "six"};
  for (int i = 0; i < 6; ++i) PutStr(r, 187 + 31 * static_cast<std::size_t>(i), 30, six[i]);
  PutStr(r, 373, 80, "/bbs/files/");
  r[454] = 3;
  PutU32(r, 455, 0x12345678);
  PutU32(r, 459, kDosDate);
  r[463] = 0x7F;
  PutStr(r, 464, 30, k30);
  return r;
}

// The expected conversion of OldFileBase(first). The first string grows from 40 to 60, which moves
// the fields behind it by 20; the last grows from 30 to 40 and ends at 556. Bytes from there to
// 640 must be zero.
Record NewFileBase(std::uint16_t first) {
  Record r = Zeros(640);
  PutU16(r, 0, first);
  PutStr(r, 2, 60, k40);
  PutStr(r, 63, 60, "second");
  PutStr(r, 124, 40, "files1");
  PutStr(r, 165, 20, "s145");
  PutStr(r, 186, 20, "s166");
  const char* six[] = {"one", "two", "three", "four", "five", "six"};
  for (int i = 0; i < 6; ++i) PutStr(r, 207 + 31 * static_cast<std::size_t>(i), 30, six[i]);
  // The six names end at 393, so the 31 bytes from 393 to 423 are a gap that must come out zero.
  // Fields from here on are therefore 51 bytes further on than in the old record.
  PutStr(r, 424, 80, "/bbs/files/");
  r[505] = 3;
  PutU32(r, 506, 0x12345678);
  PutI32(r, 510, kUnixDate);
  r[514] = 0x7F;
  PutStr(r, 515, 40, k30);
  return r;
}

// The numbered field sits near the end here, at 554, while NewMsgBase has it at 0.
Record OldMsgBase(std::uint16_t front) {
  Record r = Pattern(640, 0x55);  // bytes no row names must not show up anywhere
  auto str = [&](std::size_t offset, std::size_t capacity, const std::string& text) {
    for (std::size_t i = 0; i <= capacity; ++i) r[offset + i] = 0;
    PutStrOverJunk(r, offset, capacity, text);
  };
  str(0, 40, k40);
  str(41, 13, "abc");
  str(55, 60, "s55");
  str(116, 40, "general");
  str(157, 80, "/bbs/msgs/");
  // This byte has no place in NewMsgBase, and neither have 397 to 427 and 611 to 639, which keep
  // the pattern. Copying the record in large blocks would carry them over and fail the comparison.
  r[238] = 0xAA;
  r[239] = 1, r[240] = 2, r[241] = 3;
  str(242, 30, "first");
  str(273, 30, "second");
  str(304, 30, "third");
  str(335, 30, "fourth");
  str(366, 30, "fifth");
  for (std::size_t i = 0; i < 6; ++i) r[428 + i] = static_cast<std::uint8_t>(10 + i);
  str(434, 50, "s434");
  r[485] = 1;
  r[486] = 2;
  // The largest 16-bit value: widened with sign extension it would become 0xFFFFFFFF instead of
  // 65535.
  PutU16(r, 487, 65535);
  PutU16(r, 489, 0x1234);
  str(491, 20, "s491");
  str(512, 20, "s512");
  str(533, 20, "s533");
  PutU16(r, 554, front);
  PutU32(r, 556, 0xDEADBEEF);
  PutU32(r, 560, kDosDate);
  str(564, 40, "s564");
  PutU32(r, 605, 0x01020304);
  PutU16(r, 609, 0x0506);
  return r;
}

// The expected conversion of OldMsgBase(front). It starts from zeros, so the gap from 418 to 448
// and the tail from 632 on are compared as zero bytes too.
Record NewMsgBase(std::uint16_t front) {
  Record r = Zeros(768);
  PutU16(r, 0, front);
  PutStr(r, 2, 60, k40);
  PutStr(r, 63, 13, "abc");
  PutStr(r, 77, 60, "s55");
  PutStr(r, 138, 40, "general");
  PutStr(r, 179, 80, "/bbs/msgs/");
  r[260] = 1, r[261] = 2, r[262] = 3;
  PutStr(r, 263, 30, "first");
  PutStr(r, 294, 30, "second");
  PutStr(r, 325, 30, "third");
  // The last two names trade places: "fifth" goes from 366 to 356 and "fourth" from 335 to 387.
  // Copying the five names as one run would fail here.
  PutStr(r, 356, 30, "fifth");
  PutStr(r, 387, 30, "fourth");
  for (std::size_t i = 0; i < 6; ++i) r[449 + i] = static_cast<std::uint8_t>(10 + i);
  PutStr(r, 455, 50, "s434");
  r[506] = 1;
  r[507] = 2;
  PutU32(r, 508, 65535);
  PutU16(r, 512, 0x1234);
  PutStr(r, 514, 20, "s491");
  PutStr(r, 535, 20, "s512");
  PutStr(r, 556, 20, "s533");
  PutU32(r, 577, 0xDEADBEEF);
  PutI32(r, 581, kUnixDate);
  PutStr(r, 585, 40, "s564");
  PutU32(r, 626, 0x01020304);
  PutU16(r, 630, 0x0506);
  return r;
}

using BaseRecords = BasesTest;

TEST_F(BaseRecords, FileBasesAreWidenedRecordByRecord) {
  // Two records with different first values show that reading advances by 495 bytes and writing by
  // 640, which a single record could not.
  const Record old = Concat({OldFileBase(1), OldFileBase(2)});
  dir.Write("fbases.dat", old);
  EXPECT_TRUE(ConvertFileBases());
  EXPECT_EQ(console.Text(), "Updating File Base records to 1.12 : Success\n");
  EXPECT_EQ(dir.ReadBytes("fbases.new"), Concat({NewFileBase(1), NewFileBase(2)}));
  EXPECT_EQ(dir.ReadBytes("fbases.dat"), old);
}

TEST_F(BaseRecords, MessageBasesMoveSwapAndWidenTheirFields) {
  const Record old = Concat({OldMsgBase(0xCAFE), OldMsgBase(7)});
  dir.Write("mbases.dat", old);
  EXPECT_TRUE(ConvertMsgBases());
  EXPECT_EQ(console.Text(), "Updating Message Base records to 1.12 : Success\n");
  EXPECT_EQ(dir.ReadBytes("mbases.new"), Concat({NewMsgBase(0xCAFE), NewMsgBase(7)}));
  EXPECT_EQ(dir.ReadBytes("mbases.dat"), old);
}

// One row holds all that differs between the two steps, so that every BaseList test runs unchanged
// on both.
struct ListCase {
  const char* name;
  bool (*step)();
  const char* label;
  const char* oldName;
  const char* newName;
  std::size_t oldSize;
  std::size_t newSize;
  const char* cannotOpen;
  const char* cannotCreate;
  const char* writeError;
};

const ListCase kLists[] = {
    {"FileBases", &ConvertFileBases, "Updating File Base records to 1.12 : ", "fbases.dat", "fbases.new", 495, 640,
     "UNABLE TO OPEN FBASES.DAT", "UNABLE TO CREATE FBASES.NEW", "ERROR WRITING FBASES.NEW"},
    {"MsgBases", &ConvertMsgBases, "Updating Message Base records to 1.12 : ", "mbases.dat", "mbases.new", 640, 768,
     "UNABLE TO OPEN MBASES.DAT", "UNABLE TO CREATE MBASES.NEW", "ERROR WRITING MBASES.NEW"},
};

class BaseList : public BasesTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(BaseList, MissingListIsNoDatabase) {
  const ListCase& c = GetParam();
  // A missing list is not a failure: the step returns true, and only the console text tells this
  // from a conversion.
  EXPECT_TRUE(c.step());
  EXPECT_EQ(console.Text(), std::string(c.label) + "No database found\n");
  EXPECT_FALSE(dir.Exists(c.newName));
}

TEST_P(BaseList, EmptyListGivesEmptyNewFile) {
  const ListCase& c = GetParam();
  // Unlike a missing list, an empty one is converted, so the new file must exist with no bytes in
  // it.
  dir.Write(c.oldName, "");
  EXPECT_TRUE(c.step());
  EXPECT_EQ(console.Text(), std::string(c.label) + "Success\n");
  ASSERT_TRUE(dir.Exists(c.newName));
  EXPECT_EQ(dir.Read(c.newName), "");
}

TEST_P(BaseList, TrailingPartialRecordIsNotConverted) {
  const ListCase& c = GetParam();
  // For the file bases this is 2 * 495 + 10 = 1000 bytes, which must give 2 * 640 = 1280: the ten
  // bytes left over are neither copied nor padded to a record.
  dir.Write(c.oldName, Pattern(2 * c.oldSize + 10, 1));
  EXPECT_TRUE(c.step());
  EXPECT_EQ(dir.Read(c.newName).size(), 2 * c.newSize);
}

TEST_P(BaseList, ListThatCannotBeOpenedFails) {
  const ListCase& c = GetParam();
  // A directory under the list's name exists but cannot be opened as a file, which separates this
  // case from the missing list.
  dir.MakeDir(c.oldName);
  EXPECT_FALSE(c.step());
  EXPECT_EQ(console.Text(), std::string(c.label) + c.cannotOpen + "\n");
  EXPECT_FALSE(dir.Exists(c.newName));
}

TEST_P(BaseList, NewFileThatCannotBeCreatedFails) {
  const ListCase& c = GetParam();
  const Record old = Pattern(c.oldSize, 3);
  dir.Write(c.oldName, old);
  dir.MakeDir(c.newName);
  EXPECT_FALSE(c.step());
  EXPECT_EQ(console.Text(), std::string(c.label) + c.cannotCreate + "\n");
  EXPECT_EQ(dir.ReadBytes(c.oldName), old);
}

TEST_P(BaseList, WriteErrorLeavesNoPartialNewFile) {
  const ListCase& c = GetParam();
  const Record old = Pattern(200 * c.oldSize, 5);  // more than one write-out of the buffer
  dir.Write(c.oldName, old);
  bool result = true;
  {
    // The new files would need 128000 and 153600 bytes, so writing fails partway. The old list is
    // written before the limit starts because it is itself larger than 70000, and the block lifts
    // the limit before the checks.
    test::FileSizeLimit limit(70000);
    result = c.step();
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(console.Text(), std::string(c.label) + c.writeError + "\n");
  EXPECT_FALSE(dir.Exists(c.newName));
  EXPECT_EQ(dir.ReadBytes(c.oldName), old);
}

TEST_P(BaseList, NewFileKeepsThePermissionsOfTheList) {
  const ListCase& c = GetParam();
  dir.Write(c.oldName, Pattern(c.oldSize, 9));
  // An unusual mode, so that a new file created with common default permissions does not pass by
  // chance.
  test::SetMode(dir.Path(c.oldName), 0604);
  EXPECT_TRUE(c.step());
  EXPECT_EQ(test::ModeOf(dir.Path(c.newName)), 0604u);
}

INSTANTIATE_TEST_SUITE_P(Lists, BaseList, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tav
