// The user record conversions, the password records and the user lookups,
// on small "users.dat" fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/dates.h"
#include "lib/prefix.h"
#include "lib/tests/faults.h"
#include "lib/tests/scratch.h"
#include "users/steps.h"
#include "users/users.h"

namespace tav {
namespace {

using Record = std::vector<std::uint8_t>;

// Written as a number, like the offsets below, so a change in the layout header fails the tests
// instead of moving them along.
constexpr std::size_t kUser = 1536;
const std::string kLabel = "Updating User records to 1.12 : ";

// The values run from 1 to 250, so a zeroed byte stands out. The step of 13 makes neighbouring
// bytes differ, so a shifted copy shows too; with seed 0 the first bytes are 1, 14 and 27.
Record Pattern(std::size_t size, std::size_t seed = 0) {
  Record r(size);
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(1 + (i * 13 + seed) % 250);
  return r;
}

Record Join(std::initializer_list<Record> parts) {
  Record all;
  for (const Record& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Record Slice(const Record& r, std::size_t offset, std::size_t count) {
  return Record(r.begin() + static_cast<std::ptrdiff_t>(offset),
                r.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// DOS packing: years since 1980 from bit 25, month from 21, day from 16, hour from 11, minute from
// 5. The seconds are halved to fit the low five bits, so 30 is stored as 15 and an odd second is
// lost.
std::uint32_t PackedDos(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | (second / 2);
}

// A 1.12 A37 user: a pattern with every text field given a text.
Record UserA37(std::uint32_t id, std::string_view password) {
  // The pattern goes in first, so fields without a text hold non-zero bytes; the id as seed makes
  // the users of a test differ.
  Record r = Pattern(kUser, id);
  PutU32(r, 0, id);
  PutStr(r, 8, 30, "Handle " + std::to_string(id));
  PutStr(r, 39, 30, "Real Name");
  PutStr(r, 70, 15, password);
  PutStr(r, 86, 30, "Street 1");
  PutStr(r, 117, 25, "City");
  PutStr(r, 143, 9, "12345");
  PutStr(r, 153, 15, "555-1234");
  PutStr(r, 169, 15, "555-9876");
  PutStr(r, 190, 60, "Comment");
  for (int i = 0; i < 10; ++i) PutStr(r, 251 + i * 61, 60, "Line " + std::to_string(i));
  PutStr(r, 861, 30, "Note");
  PutStr(r, 892, 20, "Computer");
  PutStr(r, 923, 8, "12/31/99");
  PutStr(r, 933, 8, "02/29/24");
  PutStr(r, 942, 20, "Organisation");
  PutStr(r, 963, 4, "ANSI");
  // This and the next text fill their fields to the last character, so a cut on the way to the
  // wider new fields would show.
  PutStr(r, 972, 20, std::string(20, 'w'));
  PutStr(r, 993, 50, std::string(50, 'e'));
  PutU32(r, 1044, PackedDos(2024, 3, 15, 10, 20, 30));
  PutU32(r, 1048, 0);
  return r;
}

// The same user as the 1.12 A39 layout holds it, built field by field.
Record UserA39From(const Record& o) {
  // Starting from zero sets the kind byte at 8 and what no line below fills: 1174 to 1234, 1309 to
  // 1387, 1408 to 1411 and 1428 to the end. Pattern bytes leaking in there fail the comparison.
  Record n(kUser, 0);
  auto text = [&](std::size_t to, std::size_t toCap, std::size_t from, std::size_t fromCap) {
    PutStr(n, to, toCap, GetStr(o, from, fromCap));
  };
  auto bytes = [&](std::size_t to, std::size_t from, std::size_t count) { CopyBytes(n, to, o, from, count); };
  bytes(0, 0, 8);
  const std::string password = GetStr(o, 70, 15);
  CopyBytes(n, 9, ConstBytes(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), 0,
            password.size());
  text(109, 30, 8, 30);
  text(140, 30, 39, 30);
  text(171, 30, 86, 30);
  text(202, 25, 117, 25);
  text(228, 9, 143, 9);
  text(238, 15, 153, 15);
  text(254, 15, 169, 15);
  bytes(270, 185, 5);
  text(275, 60, 190, 60);
  for (std::size_t i = 0; i < 10; ++i) text(336 + i * 61, 60, 251 + i * 61, 60);
  text(946, 30, 861, 30);
  text(977, 20, 892, 20);
  bytes(998, 913, 10);
  // The dates UserA37 stores: 12/31/99 and 02/29/24.
  PutI32(n, 1008, GetStr(o, 923, 8) == "12/31/99" ? 2451544 : -1);
  bytes(1012, 932, 1);
  // The -1 stands for a date text the fixture does not store, so an unforeseen date fails the
  // comparison.
  PutI32(n, 1013, GetStr(o, 933, 8) == "02/29/24" ? 2460370 : -1);
  text(1017, 20, 942, 20);
  text(1038, 4, 963, 4);
  bytes(1043, 968, 4);
  text(1047, 45, 972, 20);
  text(1093, 80, 993, 50);
  // Uses the library's own conversion, so this checks the place of the value; the date test
  // further down checks a fixed number.
  PutU32(n, 1235, static_cast<std::uint32_t>(DosToUnix(GetU32(o, 1044))));
  PutU32(n, 1239, static_cast<std::uint32_t>(DosToUnix(GetU32(o, 1048))));
  bytes(1243, 1052, 4);
  bytes(1247, 1056, 6);
  bytes(1253, 1062, 24);
  bytes(1277, 1086, 2);
  bytes(1279, 1090, 2);
  bytes(1281, 1100, 8);
  bytes(1289, 1108, 20);
  bytes(1388, 1128, 3);
  bytes(1391, 1131, 4);
  bytes(1395, 1135, 7);
  bytes(1402, 1146, 1);
  bytes(1403, 1148, 1);
  bytes(1404, 1149, 4);
  text(1412, 15, 70, 15);
  return n;
}

class UsersTest : public ::testing::Test {
 protected:
  // The prefix outlives a single test, so it is reset before its data path is pointed at this
  // test's scratch directory.
  void SetUp() override {
    Prefix() = ConfigPrefix{};
    Prefix().SetDataPath(dir_.Root());
  }
  unsigned ModeOf(const std::string& name) const {
    struct stat st {};
    ::stat(dir_.Path(name).c_str(), &st);
    // Drops the file type bits. A failed stat leaves the zeroed struct, so a missing file gives 0
    // and not a plausible mode.
    return st.st_mode & 07777;
  }
  test::ScratchDir dir_;
};

struct Step {
  const char* name;
  std::function<bool()> run;
};
const Step kSteps[] = {{"A39", ConvertUsersA39}, {"A40", ConvertUsersA40}};

TEST_F(UsersTest, MissingUsersFileIsASuccessWithoutOutputFile) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    console::Capture cap;
    EXPECT_TRUE(step.run());
    EXPECT_EQ(cap.Text(), kLabel + "No database found\n");
    EXPECT_FALSE(dir_.Exists("users.new"));
  }
}

TEST_F(UsersTest, UsersFileThatCannotBeOpenedFails) {
  // A directory under this name makes the open fail with something other than not found, which
  // would count as success.
  dir_.MakeDir("users.dat");
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    console::Capture cap;
    EXPECT_FALSE(step.run());
    EXPECT_EQ(cap.Text(), kLabel + "UNABLE TO OPEN USERS.DAT\n");
    EXPECT_FALSE(dir_.Exists("users.new"));
  }
}

TEST_F(UsersTest, OutputFileThatCannotBeCreatedFails) {
  dir_.Write("users.dat", UserA37(1, "pw"));
  dir_.MakeDir("users.new");
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    console::Capture cap;
    EXPECT_FALSE(step.run());
    EXPECT_EQ(cap.Text(), kLabel + "UNABLE TO CREATE USERS.NEW\n");
  }
}

TEST_F(UsersTest, EmptyUsersFileGivesAnEmptyOutputFile) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    dir_.Write("users.dat", Record{});
    console::Capture cap;
    EXPECT_TRUE(step.run());
    EXPECT_EQ(cap.Text(), kLabel + "Success\n");
    // The output is created before the first record is read, so there is a file to rename even
    // without users.
    ASSERT_TRUE(dir_.Exists("users.new"));
    EXPECT_EQ(dir_.ReadBytes("users.new"), Record{});
  }
}

// "users.new" holds the passwords: it must never be more readable than
// "users.dat", also when an older "users.new" is lying about.
TEST_F(UsersTest, OutputFileGetsThePermissionBitsOfTheUsersFile) {
  dir_.Write("users.dat", UserA37(1, "pw"));
  ASSERT_EQ(::chmod(dir_.Path("users.dat").c_str(), 0600), 0);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    dir_.Write("users.new", Record{});
    // Set again for each step, since the run before has left the file at 0600; chmod is used
    // because the umask may trim the bits of a new file.
    ASSERT_EQ(::chmod(dir_.Path("users.new").c_str(), 0666), 0);
    console::Capture cap;
    EXPECT_TRUE(step.run());
    EXPECT_EQ(ModeOf("users.new"), 0600u);
  }
}

TEST_F(UsersTest, FailedWriteRemovesThePartialOutputFile) {
  Record users;
  for (std::uint32_t id = 1; id <= 8; ++id) users = Join({users, UserA37(id, "pw")});  // 12288 bytes
  dir_.Write("users.dat", users);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    console::Capture cap;
    bool ok = true;
    {
      // The limit falls inside the sixth record: five take 7680 bytes, six 9216. An error that
      // surfaces only when the file is closed gives the same message, so buffering does not
      // matter.
      test::FileSizeLimit limit(8192);
      ok = step.run();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(cap.Text(), kLabel + "UNABLE TO WRITE USERS.NEW\n");
    EXPECT_FALSE(dir_.Exists("users.new"));
    EXPECT_EQ(dir_.ReadBytes("users.dat"), users);
  }
}

// ---- 1.12 A39 ----------------------------------------------------------------

TEST_F(UsersTest, A39MovesEveryFieldAndDropsATrailingPartialRecord) {
  const Record first = UserA37(7, "PaSs9x");
  // With an empty password after a set one, text left in the reused output buffer would show in
  // the second record.
  const Record second = UserA37(12, "");
  dir_.Write("users.dat", Join({first, second, Record(100, 0x41)}));

  console::Capture cap;
  EXPECT_TRUE(ConvertUsersA39());
  EXPECT_EQ(cap.Text(), kLabel + "Success\n");
  const Record out = dir_.ReadBytes("users.new");
  ASSERT_EQ(out.size(), 2 * kUser);
  EXPECT_EQ(Slice(out, 0, kUser), UserA39From(first));
  EXPECT_EQ(Slice(out, kUser, kUser), UserA39From(second));
  EXPECT_EQ(dir_.ReadBytes("users.dat").size(), 2 * kUser + 100);  // never changed
}

TEST_F(UsersTest, A39StoresThePasswordAsKindZeroWithItsCaseAndAsText) {
  dir_.Write("users.dat", UserA37(7, "PaSs9x"));
  console::Capture cap;
  ASSERT_TRUE(ConvertUsersA39());
  const Record n = dir_.ReadBytes("users.new");
  EXPECT_EQ(n[8], 0);
  EXPECT_EQ(Slice(n, 9, 6), test::Bytes("PaSs9x"));
  // 101 bytes less the kind and six characters leave 94 zeros, up to offset 108.
  EXPECT_EQ(Slice(n, 15, 94), Record(94, 0));
  EXPECT_EQ(Slice(n, 1412, 16), Join({Record{6}, test::Bytes("PaSs9x"), Record(9, 0)}));
}

TEST_F(UsersTest, A39EmptyPasswordGivesAZeroPasswordRecord) {
  dir_.Write("users.dat", UserA37(7, ""));
  console::Capture cap;
  ASSERT_TRUE(ConvertUsersA39());
  const Record n = dir_.ReadBytes("users.new");
  EXPECT_EQ(Slice(n, 8, 101), Record(101, 0));
  // A zero length means nothing is pending, so the A40 step carries such a record unchanged.
  EXPECT_EQ(Slice(n, 1412, 16), Record(16, 0));
}

TEST_F(UsersTest, A39TurnsDatesIntoJulianDaysAndDosTimesIntoSeconds) {
  struct Case {
    std::string date;
    std::int32_t julian;
  };
  // Three real dates, the last a leap day, then texts that are no date and give 0: empty, month
  // 13, month 0 and day 32.
  const Case cases[] = {
      {"01/01/70", 2440588}, {"12/31/99", 2451544}, {"02/29/24", 2460370},
      {"", 0},               {"13/01/70", 0},       {"00/10/20", 0},       {"02/32/20", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Record old = UserA37(1, "x");
    PutStr(old, 923, 8, c.date);
    PutStr(old, 933, 8, c.date);
    PutU32(old, 1044, PackedDos(2024, 3, 15, 10, 20, 30));
    PutU32(old, 1048, 0);  // converted without a validity test
    dir_.Write("users.dat", old);
    console::Capture cap;
    ASSERT_TRUE(ConvertUsersA39());
    const Record n = dir_.ReadBytes("users.new");
    EXPECT_EQ(GetI32(n, 1008), c.julian);
    EXPECT_EQ(GetI32(n, 1013), c.julian);
    // The packed time read as UTC, without a zone shift; its 30 seconds are even, so halving loses
    // nothing.
    EXPECT_EQ(GetU32(n, 1235), 1710498030u);
    EXPECT_EQ(GetU32(n, 1239), static_cast<std::uint32_t>(DosToUnix(0)));
  }
}

// ---- 1.12 A40 ----------------------------------------------------------------

// A 1.12 A39 user with the given password record and pending text.
Record UserA39(std::uint32_t id, const Record& passwordRec, std::string_view pending) {
  Record r = Pattern(kUser, id);
  PutU32(r, 0, id);
  std::copy(passwordRec.begin(), passwordRec.end(), r.begin() + 8);
  // Clears the pattern here, so an empty pending text leaves 16 zero bytes, as after the A40 step.
  ZeroBytes(r, 1412, 16);
  PutStr(r, 1412, 15, pending);
  return r;
}

Record PasswordRec(std::uint8_t kind, std::string_view text) {
  Record p(101, 0);
  p[0] = kind;
  std::copy(text.begin(), text.end(), p.begin() + 1);
  return p;
}

TEST_F(UsersTest, A40UpperCasesThePendingPasswordAndClearsTheText) {
  struct Case {
    std::string pending;
    std::string stored;
  };
  // The second text holds a byte above 7F and the brace that directly follows z in ASCII, so a
  // conversion reaching beyond a to z would fail.
  const Case cases[] = {
      {"PaSs9x", "PASS9X"},
      {"a\xE4Z-9{z", "A\xE4Z-9{Z"},  // only a to z change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    const Record old = UserA39(3, PasswordRec(0, c.pending), c.pending);
    dir_.Write("users.dat", old);
    console::Capture cap;
    EXPECT_TRUE(ConvertUsersA40());
    EXPECT_EQ(cap.Text(), kLabel + "Success\n");
    // Starts from the old record, so bytes outside the two password fields must come back
    // unchanged.
    Record want = old;
    const Record p = PasswordRec(0, c.stored);
    std::copy(p.begin(), p.end(), want.begin() + 8);
    ZeroBytes(want, 1412, 16);
    EXPECT_EQ(dir_.ReadBytes("users.new"), want);
  }
}

TEST_F(UsersTest, A40ReadsAPendingTextOfAnOverlongLengthAsFifteenCharacters) {
  Record old = UserA39(3, Record(101, 0), "");
  // The length byte claims 40 characters where the field holds 15; reading on would take in
  // pattern bytes from 1428.
  old[1412] = 40;
  for (std::size_t i = 0; i < 15; ++i) old[1413 + i] = static_cast<std::uint8_t>('a' + i);
  dir_.Write("users.dat", old);
  console::Capture cap;
  ASSERT_TRUE(ConvertUsersA40());
  const Record n = dir_.ReadBytes("users.new");
  EXPECT_EQ(Slice(n, 8, 101), PasswordRec(0, "ABCDEFGHIJKLMNO"));
  EXPECT_EQ(Slice(n, 1412, 16), Record(16, 0));
}

TEST_F(UsersTest, A40CarriesRecordsWithoutPendingTextUnchanged) {
  Record kind2 = Pattern(101, 99);
  kind2[0] = 2;
  // Kind 1 in mixed case and a kind 2 pattern would both show an upper-casing or a rebuild; what
  // counts is the empty pending text, not the kind.
  const Record users = Join({UserA39(1, PasswordRec(1, "Typed Text"), ""), UserA39(2, kind2, ""),
                             UserA39(3, PasswordRec(0, "DONE"), "")});
  dir_.Write("users.dat", users);
  console::Capture cap;
  ASSERT_TRUE(ConvertUsersA40());
  EXPECT_EQ(dir_.ReadBytes("users.new"), users);
}

TEST_F(UsersTest, A40SecondRunOverItsOwnOutputChangesNothing) {
  dir_.Write("users.dat", Join({UserA39(1, PasswordRec(0, "Secret"), "Secret"), UserA39(2, Record(101, 0), "x")}));
  console::Capture cap;
  ASSERT_TRUE(ConvertUsersA40());
  const Record once = dir_.ReadBytes("users.new");
  // Plays the driver's rename, so the second run reads records whose pending text is already
  // cleared.
  dir_.Write("users.dat", once);
  ASSERT_TRUE(ConvertUsersA40());
  EXPECT_EQ(dir_.ReadBytes("users.new"), once);
}

TEST_F(UsersTest, BuildPasswordRecordKeepsAtMostOneHundredCharacters) {
  std::array<std::uint8_t, kPasswordRecordSize> rec;
  rec.fill(0xFF);
  BuildPasswordRecord(std::string(120, 'q'), rec);
  EXPECT_EQ(Record(rec.begin(), rec.end()), PasswordRec(0, std::string(100, 'Q')));
  // The buffer still holds 100 letters here, which the call must wipe.
  BuildPasswordRecord("", rec);
  EXPECT_EQ(Record(rec.begin(), rec.end()), Record(101, 0));
}

// ---- lookups -----------------------------------------------------------------

TEST_F(UsersTest, GetUserRecordReadsWholeRecordsByNumber) {
  const Record users = Join({UserA37(11, "a"), UserA37(22, "b"), UserA37(33, "c"), Record(700, 0x5A)});
  dir_.Write("users.dat", users);
  struct Case {
    std::int32_t number;
    bool found;
  };
  // Number 4 would be the 700 trailing bytes, not a whole record; 0 and -1 give positions before
  // the file, and 100 lies past its end.
  const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {0, false}, {-1, false}, {100, false}};
  console::Capture cap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::array<std::uint8_t, kUserRecordSize> rec{};
    EXPECT_EQ(GetUserRecord(c.number, rec), c.found);
    if (c.found) {
      EXPECT_EQ(Record(rec.begin(), rec.end()), Slice(users, static_cast<std::size_t>(c.number - 1) * kUser, kUser));
    }
  }
  EXPECT_EQ(cap.Text(), "");
}

TEST_F(UsersTest, GetUserRecordWithoutUsersFileIsFalse) {
  std::array<std::uint8_t, kUserRecordSize> rec{};
  EXPECT_FALSE(GetUserRecord(1, rec));
}

TEST_F(UsersTest, LoadUserIdsReadsTheIdOfEveryWholeRecord) {
  Record last = UserA37(0, "c");
  // Put separately because the fixture takes an unsigned id; ids are read back signed.
  PutI32(last, 0, -5);
  dir_.Write("users.dat", Join({UserA37(11, "a"), UserA37(22, "b"), last, Record(700, 0x5A)}));
  std::vector<std::int32_t> ids = {99};
  EXPECT_TRUE(LoadUserIds(ids));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{11, 22, -5}));
}

TEST_F(UsersTest, LoadUserIdsWithoutUsersFileIsFalseAndEmpty) {
  // The list is cleared before the open, so the old entry must go even on this early exit.
  std::vector<std::int32_t> ids = {99};
  EXPECT_FALSE(LoadUserIds(ids));
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace tav
