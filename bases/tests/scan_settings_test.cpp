// Scan settings: one record per user of "users.dat", by UserId, with the
// stored setting or the base's default.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bases/steps.h"
#include "bases/tests/fixtures.h"
#include "lib/dates.h"

namespace tav {
namespace {

using test::BasesTest;
using test::Concat;
using test::FileBaseA37;
using test::MsgBaseA37;
using test::Record;

// The tests write a board of users, base lists and old scan files, run ConvertScanSettings and
// compare its result, the status line and the rebuilt files. An old scan file has no ids: a record
// belongs to the user at the same position in "users.dat". The rebuilt file puts the UserId in
// front of each setting and has a record for every user, with defaults from the base record where
// nothing was stored. New contents are built in a ".newscn" file beside the old one, so several
// tests check what remains of both after a failure.
const char* const kLabel = "Updating Msg/File scan settings to 1.12 : ";

Record OldMsgScan(std::uint8_t a, std::uint8_t b) { return Record{a, b}; }
Record NewMsgScan(std::int32_t id, std::uint8_t a, std::uint8_t b) {
  Record r(6);
  PutI32(r, 0, id);
  r[4] = a;
  r[5] = b;
  return r;
}
Record OldFileScan(std::uint8_t scan, std::uint32_t date) {
  Record r(5);
  r[0] = scan;
  PutU32(r, 1, date);
  return r;
}
// The date starts at byte 5, right after the scan byte, with no padding, which gives 9 bytes
// against the old 5.
Record NewFileScan(std::int32_t id, std::uint8_t scan, std::uint32_t date) {
  Record r(9);
  PutI32(r, 0, id);
  r[4] = scan;
  PutU32(r, 5, date);
  return r;
}

// Two different dates, so that a stored date given to the wrong user shows up in the comparison.
constexpr std::uint32_t kDate1 = 0x58A65000;
constexpr std::uint32_t kDate2 = 0x58B2A1C3;

class ScanSettings : public BasesTest {
 protected:
  ScanSettings() {
    dir.MakeDir("msgs");
    msgs = dir.Path("msgs/");
  }

  // Five users against bases with full, short and missing old scan files.
  void WriteBoard() {
    // No UserId equals its user's position, so writing the number 1 in place of the id 11 would be
    // noticed.
    dir.Write("users.dat", test::Users({11, 22, 33, 44, 55}));
    // The last two arguments are the base's defaults. "m3" gets no scan file here, so all its
    // users must receive 0 and 1.
    dir.Write("mbases.dat", Concat({MsgBaseA37("m1", msgs, 1, 0), MsgBaseA37("m2", msgs, 2, 3),
                                    MsgBaseA37("m3", msgs, 0, 1)}));
    dir.Write("msgs/m1.scn", Concat({OldMsgScan(5, 6), OldMsgScan(7, 8), OldMsgScan(9, 10)}));
    // The default of 2 in "m2" replaces just the first byte of a setting: the stored 4, 4 becomes
    // 2, 4.
    Record m2 = Concat({OldMsgScan(0, 1), OldMsgScan(0, 1), OldMsgScan(4, 4), OldMsgScan(5, 5), OldMsgScan(6, 6)});
    m2.push_back(9);  // a trailing partial record is never a setting
    dir.Write("msgs/m2.scn", m2);
    dir.Write("fbases.dat", Concat({FileBaseA37("f1", 2), FileBaseA37("f2", 4)}));
    dir.Write("f1.scn", Concat({OldFileScan(0, kDate1), OldFileScan(3, kDate2)}));
  }

  // The old "m1.scn" holds three settings, so users 44 and 55 fall back to the base's defaults 1
  // and 0.
  Record M1() const {
    return Concat({NewMsgScan(11, 5, 6), NewMsgScan(22, 7, 8), NewMsgScan(33, 9, 10), NewMsgScan(44, 1, 0),
                   NewMsgScan(55, 1, 0)});
  }

  // Checks a file-base scan file whose users from `stored` on got the
  // default, dated in the run.
  void ExpectFileScan(const std::string& name, const Record& storedPart, std::uint8_t scanDefault,
                      std::uint32_t before, std::uint32_t after) {
    const Record got = dir.ReadBytes(name);
    const std::int32_t ids[] = {11, 22, 33, 44, 55};
    // This must be an ASSERT: the loop below indexes up to byte 44 and would read past the end of
    // a shorter file.
    ASSERT_EQ(got.size(), 5u * 9);
    EXPECT_EQ(Record(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(storedPart.size())), storedPart);
    // The stored part's length gives the first defaulted user: 18 bytes / 9 is 2, so checking
    // starts at id 33. An empty part starts at id 11.
    for (std::size_t n = storedPart.size() / 9; n < 5; ++n) {
      const std::size_t at = n * 9;
      EXPECT_EQ(GetI32(got, at), ids[n]) << name << " user " << n + 1;
      EXPECT_EQ(got[at + 4], scanDefault) << name << " user " << n + 1;
      // A defaulted date is taken from the clock during the run, so it can only be checked against
      // the readings made just before and after it.
      const std::uint32_t date = GetU32(got, at + 5);
      EXPECT_TRUE(before <= date && date <= after) << name << " user " << n + 1;
    }
  }

  std::string msgs;
};

TEST_F(ScanSettings, EveryUserGetsAStoredSettingOrTheDefault) {
  WriteBoard();
  const std::uint32_t before = CurrentDosDate();
  EXPECT_TRUE(ConvertScanSettings());
  const std::uint32_t after = CurrentDosDate();

  EXPECT_EQ(console.Text(), std::string(kLabel) + "OK\n");
  EXPECT_EQ(dir.ReadBytes("msgs/m1.scn"), M1());
  // A message-base default of 2 overrides what was stored.
  EXPECT_EQ(dir.ReadBytes("msgs/m2.scn"), Concat({NewMsgScan(11, 2, 1), NewMsgScan(22, 2, 1), NewMsgScan(33, 2, 4),
                                                  NewMsgScan(44, 2, 5), NewMsgScan(55, 2, 6)}));
  EXPECT_EQ(dir.ReadBytes("msgs/m3.scn"), Concat({NewMsgScan(11, 0, 1), NewMsgScan(22, 0, 1), NewMsgScan(33, 0, 1),
                                                  NewMsgScan(44, 0, 1), NewMsgScan(55, 0, 1)}));
  // A file-base default of 2 gives 1; stored values are kept as they were.
  ExpectFileScan("f1.scn", Concat({NewFileScan(11, 0, kDate1), NewFileScan(22, 3, kDate2)}), 1, before, after);
  ExpectFileScan("f2.scn", {}, 4, before, after);
  EXPECT_FALSE(dir.Exists("msgs/m1.newscn"));
  EXPECT_FALSE(dir.Exists("f1.newscn"));
}

// A board with more users than the records built at one time: each user
// still gets its own stored setting, or the default past the old file's end.
TEST_F(ScanSettings, ManyUsersEachGetTheirOwnRecord) {
  constexpr int kUsers = 20000, kStored = 13000;
  std::vector<std::int32_t> ids;
  Record oldScan, expected;
  for (int n = 0; n < kUsers; ++n) {
    // Ids run from 100000 to 239993 in steps of 7, so each record can be told from its neighbours
    // and from its position.
    ids.push_back(100000 + 7 * n);
    // The remainder by 251 does not repeat in step with round block sizes: a setting taken 1024
    // records too far on would differ by 20 modulo 251.
    const auto a = static_cast<std::uint8_t>(n % 2), b = static_cast<std::uint8_t>(n % 251);
    if (n < kStored) {
      const Record old = OldMsgScan(a, b);
      oldScan.insert(oldScan.end(), old.begin(), old.end());
    }
    // The user at n = 13000 is the first past the old file's end and gets id 191000 with the
    // defaults 1 and 0.
    const Record now = n < kStored ? NewMsgScan(ids.back(), a, b) : NewMsgScan(ids.back(), 1, 0);
    expected.insert(expected.end(), now.begin(), now.end());
  }
  dir.Write("users.dat", test::Users(ids));
  dir.Write("mbases.dat", MsgBaseA37("m1", msgs, 1, 0));
  dir.Write("msgs/m1.scn", oldScan);
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(dir.ReadBytes("msgs/m1.scn"), expected);
}

// Old settings are dropped when there are no users, and bases that had no scan file still get an
// empty one.
TEST_F(ScanSettings, NoUsersGiveEmptyScanFiles) {
  WriteBoard();
  dir.Write("users.dat", "");
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(console.Text(), std::string(kLabel) + "OK\n");
  for (const char* name : {"msgs/m1.scn", "msgs/m2.scn", "msgs/m3.scn", "f1.scn", "f2.scn"}) {
    ASSERT_TRUE(dir.Exists(name)) << name;
    EXPECT_EQ(dir.Read(name), "") << name;
  }
}

TEST_F(ScanSettings, MissingBaseListMeansNoBasesOfThatKind) {
  WriteBoard();
  std::remove(dir.Path("fbases.dat").c_str());
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(console.Text(), std::string(kLabel) + "OK\n");
  EXPECT_EQ(dir.ReadBytes("msgs/m1.scn"), M1());
  // Still two old 5-byte records: without its list, the file base is never reached.
  EXPECT_EQ(dir.Read("f1.scn").size(), 2u * 5);

  console.Clear();
  // The first run has already converted "m1.scn", so the old files must be written again before
  // the size check below can show that this run left it alone.
  WriteBoard();
  std::remove(dir.Path("mbases.dat").c_str());
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(console.Text(), std::string(kLabel) + "OK\n");
  EXPECT_EQ(dir.Read("msgs/m1.scn").size(), 3u * 2);
  EXPECT_EQ(dir.Read("f1.scn").size(), 5u * 9);
}

// Files without which the step cannot start: nothing is converted and the
// status line is left for the driver's advice to finish.
TEST_F(ScanSettings, UnopenableFilesFailBeforeAnyWork) {
  // "users.dat" fails the step when missing as well as when unopenable. The base lists appear only
  // as directories, since a missing list is accepted.
  const struct {
    const char* name;
    bool asDirectory;
  } cases[] = {{"users.dat", false}, {"users.dat", true}, {"mbases.dat", true}, {"fbases.dat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.asDirectory ? " is a directory" : " is missing"));
    WriteBoard();
    // The file has to go first, because a directory cannot be made under a name already in use.
    std::remove(dir.Path(c.name).c_str());
    if (c.asDirectory) dir.MakeDir(c.name);
    console.Clear();
    EXPECT_FALSE(ConvertScanSettings());
    EXPECT_EQ(console.Text(), kLabel);
    EXPECT_EQ(dir.Read("msgs/m1.scn").size(), 3u * 2);
    EXPECT_EQ(dir.Read("f1.scn").size(), 2u * 5);
    EXPECT_FALSE(dir.Exists("msgs/m3.scn"));
    // Removes the directory so that WriteBoard can write a file of that name in the next round; in
    // the missing case there is nothing to remove.
    std::filesystem::remove(dir.Path(c.name));
  }
}

TEST_F(ScanSettings, BaseWhoseNewFileCannotBeCreatedKeepsItsOldOne) {
  WriteBoard();
  // A directory occupying the work name makes creating the new file fail for this base alone; the
  // step reports it, goes on to the others and still returns true.
  dir.MakeDir("msgs/m1.newscn");
  const Record old = dir.ReadBytes("msgs/m1.scn");
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(console.Text(), std::string(kLabel) + "CANNOT CREATE NEW SCAN FILE\nOK\n");
  EXPECT_EQ(dir.ReadBytes("msgs/m1.scn"), old);
  EXPECT_EQ(dir.Read("msgs/m3.scn").size(), 5u * 6);
}

TEST_F(ScanSettings, WriteErrorEndsTheStepAndKeepsTheOldFile) {
  WriteBoard();
  Record users;
  // Thirty users need 180 bytes per message scan file, which passes the limit of 100; the board's
  // five users would need just 30 and fit.
  for (std::int32_t id = 1; id <= 30; ++id) users = Concat({users, test::Users({id})});
  dir.Write("users.dat", users);
  const Record old = dir.ReadBytes("msgs/m1.scn");
  bool result = true;
  {
    // The limit applies to any file, so the board is written before it starts, and it ends with
    // the block.
    test::FileSizeLimit limit(100);  // less than 30 records of 6 bytes
    result = ConvertScanSettings();
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(console.Text(), std::string(kLabel) + "ERROR WRITING " + msgs + "m1.newscn\n");
  EXPECT_EQ(dir.ReadBytes("msgs/m1.scn"), old);
  EXPECT_FALSE(dir.Exists("msgs/m1.newscn"));
  EXPECT_FALSE(dir.Exists("msgs/m2.newscn"));
}

TEST_F(ScanSettings, RebuiltFileKeepsThePermissionsOfTheOldOne) {
  WriteBoard();
  // The two modes differ, so one fixed mode for new files could not satisfy both checks.
  test::SetMode(dir.Path("msgs/m1.scn"), 0640);
  test::SetMode(dir.Path("f1.scn"), 0600);
  EXPECT_TRUE(ConvertScanSettings());
  EXPECT_EQ(test::ModeOf(dir.Path("msgs/m1.scn")), 0640u);
  EXPECT_EQ(test::ModeOf(dir.Path("f1.scn")), 0600u);
}

}  // namespace
}  // namespace tav
