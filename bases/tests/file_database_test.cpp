// The file database of 1.12 A49: file lists to 256-byte records and
// file-base scan files to 21-byte records, through the work file ".tmp".
#include <utime.h>

#include <string>

#include "bases/steps.h"
#include "bases/tests/fixtures.h"
#include "lib/dirs.h"

namespace tav {
namespace {

using test::BasesTest;
using test::Concat;
using test::FileBaseA39;
using test::Pattern;
using test::Record;
using test::Zeros;

const char* const kLine = "Updating File database to 1.12      : ";

// 2024-03-15 10:20:30 as a packed DOS date-time, and its second count.
constexpr std::uint32_t kDosDate = (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u;
constexpr std::int64_t kUnixDate = 1710498030;
// 1999-12-31 23:59:58.
constexpr std::uint32_t kDosDate2 = (19u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
constexpr std::int64_t kUnixDate2 = 946684798;

const std::string kName70 = "a-name-of-seventy-characters-" + std::string(41, 'z');

struct Listed {
  std::string name;
  std::uint32_t size;
  std::uint32_t date;
  std::string description;
  std::uint8_t b110;
  std::uint32_t u111;
  std::uint32_t u116;
  std::uint8_t b120;
};

Record OldList(const Listed& l) {
  Record r = Zeros(121);
  PutStr(r, 0, 70, l.name);
  PutU32(r, 71, l.size);
  PutU32(r, 75, l.date);
  PutStr(r, 79, 30, l.description);
  r[110] = l.b110;
  PutU32(r, 111, l.u111);
  r[115] = 0x99;  // not carried over
  PutU32(r, 116, l.u116);
  r[120] = l.b120;
  return r;
}

Record NewList(const Listed& l, std::int64_t unixDate, std::int64_t fileDate) {
  Record r = Zeros(256);
  PutStr(r, 0, 160, l.name);
  PutU64(r, 161, l.size);
  PutI64(r, 169, unixDate);
  PutI64(r, 177, fileDate);
  PutStr(r, 193, 30, l.description);
  PutU32(r, 224, l.b110);
  PutU32(r, 228, l.u111);
  PutU64(r, 232, l.u116);
  r[240] = l.b120;
  return r;
}

Record OldScan(std::int32_t id, std::uint8_t scan, std::uint32_t date) {
  Record r(9);
  PutI32(r, 0, id);
  r[4] = scan;
  PutU32(r, 5, date);
  return r;
}

Record NewScan(std::int32_t id, std::uint8_t scan, std::int64_t date) {
  Record r = Zeros(21);
  PutI32(r, 0, id);
  r[4] = scan;
  PutI64(r, 5, date);
  return r;
}

const Listed kOnDisk{kName70, 4294967295u, kDosDate, "the description", 200, 0x11223344, 0xFFFFFFFF, 7};
const Listed kNotOnDisk{"missing.zip", 1234, kDosDate2, "", 1, 2, 3, 4};

class FileDatabase : public BasesTest {
 protected:
  FileDatabase() {
    dir.MakeDir("files");
    files = dir.Path("files/");
  }

  // A listed file on disk with a modification time of its own; its date
  // as the step must store it.
  std::int64_t PutFileOnDisk(const std::string& name) {
    dir.Write("files/" + name, "data");
    const utimbuf times{1500000000, 1500000001};
    ::utime(dir.Path("files/" + name).c_str(), &times);
    const std::int64_t date = FileUnixDate(files + name);
    EXPECT_NE(date, 0);
    return date;
  }

  std::string files;
};

TEST_F(FileDatabase, ListsAndScanFilesAreWidened) {
  const std::int64_t onDiskDate = PutFileOnDisk(kName70);
  dir.Write("fbases.dat", Concat({FileBaseA39("f1", files), FileBaseA39("nolist", files),
                                  FileBaseA39("noscan", files)}));
  dir.Write("f1.dir", Concat({OldList(kOnDisk), OldList(kNotOnDisk)}));
  dir.Write("f1.scn", Concat({OldScan(11, 1, kDosDate), OldScan(22, 0, kDosDate2), OldScan(-5, 2, kDosDate),
                              OldScan(44, 255, kDosDate2)}));
  const Record index = Pattern(16, 3);
  dir.Write("f1.dfx", index);
  dir.Write("f1.tmp", Pattern(999, 4));  // left over from an earlier run
  const Record untouchedScan = OldScan(1, 1, kDosDate);
  dir.Write("nolist.scn", untouchedScan);
  dir.Write("noscan.dir", OldList(kNotOnDisk));

  EXPECT_TRUE(ConvertFileDatabase());

  EXPECT_EQ(console.Text(), std::string(kLine) + "Complete\n");
  EXPECT_EQ(dir.ReadBytes("f1.dir"), Concat({NewList(kOnDisk, kUnixDate, onDiskDate), NewList(kNotOnDisk, kUnixDate2, 0)}));
  EXPECT_EQ(dir.ReadBytes("f1.scn"), Concat({NewScan(11, 1, kUnixDate), NewScan(22, 0, kUnixDate2),
                                             NewScan(-5, 2, kUnixDate), NewScan(44, 255, kUnixDate2)}));
  EXPECT_EQ(dir.ReadBytes("f1.dfx"), index);
  EXPECT_FALSE(dir.Exists("f1.tmp"));
  EXPECT_EQ(dir.ReadBytes("nolist.scn"), untouchedScan);
  EXPECT_EQ(dir.ReadBytes("noscan.dir"), NewList(kNotOnDisk, kUnixDate2, 0));
  EXPECT_FALSE(dir.Exists("noscan.scn"));
  EXPECT_FALSE(dir.Exists("noscan.tmp"));
}

TEST_F(FileDatabase, MissingBaseListConvertsNothing) {
  EXPECT_TRUE(ConvertFileDatabase());
  EXPECT_EQ(console.Text(), std::string(kLine) + "Complete\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"files/"});
}

TEST_F(FileDatabase, TrailingPartialRecordsAreNotCarriedOver) {
  // Taken for a base, the fragment would repeat "f1" and convert its
  // already converted list once more.
  const Record f1 = FileBaseA39("f1", files);
  dir.Write("fbases.dat", Concat({f1, Record(f1.begin(), f1.begin() + 100)}));
  dir.Write("f1.dir", Concat({OldList(kNotOnDisk), OldList(kNotOnDisk), Pattern(30, 1)}));
  dir.Write("f1.scn", Concat({OldScan(1, 1, kDosDate), Pattern(4, 2)}));
  EXPECT_TRUE(ConvertFileDatabase());
  EXPECT_EQ(console.Text(), std::string(kLine) + "Complete\n");
  EXPECT_EQ(dir.ReadBytes("f1.dir"), Concat({NewList(kNotOnDisk, kUnixDate2, 0), NewList(kNotOnDisk, kUnixDate2, 0)}));
  EXPECT_EQ(dir.ReadBytes("f1.scn"), NewScan(1, 1, kUnixDate));
}

// Long lists are converted in batches whose listed files are looked up
// together: every record still gets the date of its own file, in order.
TEST_F(FileDatabase, EachRecordOfALongListGetsItsOwnFilesDate) {
  constexpr int kRecords = 5000;  // more than one batch, many windows
  std::vector<Record> oldRecords, newRecords;
  for (int i = 0; i < kRecords; ++i) {
    const std::string name = "file" + std::to_string(i) + ".zip";
    std::int64_t expected = 0;
    switch (i % 4) {
      case 0:  // on disk, each with a time of its own
        dir.Write("files/" + name, "data");
        {
          const utimbuf times{1400000000 + i * 60, 1400000000 + i * 60};
          ::utime(dir.Path("files/" + name).c_str(), &times);
        }
        expected = FileUnixDate(files + name);
        ASSERT_NE(expected, 0);
        break;
      case 1:  // read-only: not a file the lookup finds
        dir.Write("files/" + name, "data");
        test::SetMode(dir.Path("files/" + name), 0444);
        break;
      default:  // not on disk
        break;
    }
    const Listed l{name, static_cast<std::uint32_t>(i), kDosDate, "", 0, 0, 0, 0};
    oldRecords.push_back(OldList(l));
    newRecords.push_back(NewList(l, kUnixDate, expected));
  }
  dir.Write("fbases.dat", FileBaseA39("f1", files));
  oldRecords.push_back(Pattern(60, 9));  // a partial last record: not carried over
  dir.Write("f1.dir", Concat(oldRecords));
  EXPECT_TRUE(ConvertFileDatabase());
  EXPECT_EQ(dir.ReadBytes("f1.dir"), Concat(newRecords));
}

TEST_F(FileDatabase, RebuiltFilesKeepTheirPermissions) {
  dir.Write("fbases.dat", FileBaseA39("f1", files));
  dir.Write("f1.dir", OldList(kNotOnDisk));
  dir.Write("f1.scn", OldScan(1, 1, kDosDate));
  test::SetMode(dir.Path("f1.dir"), 0640);
  test::SetMode(dir.Path("f1.scn"), 0604);
  EXPECT_TRUE(ConvertFileDatabase());
  EXPECT_EQ(test::ModeOf(dir.Path("f1.dir")), 0640u);
  EXPECT_EQ(test::ModeOf(dir.Path("f1.scn")), 0604u);
}

// A base that cannot be converted ends the step with its old records back
// under their own name; the bases after it are not touched.
class FileDatabaseFailure : public FileDatabase {
 protected:
  void WriteBoard() {
    for (int i = 0; i < 100; ++i) list = Concat({list, OldList(kNotOnDisk)});
    scan = Concat({OldScan(1, 1, kDosDate), OldScan(2, 2, kDosDate)});
    later = OldList(kNotOnDisk);
    dir.Write("fbases.dat", Concat({FileBaseA39("f1", files), FileBaseA39("later", files)}));
    dir.Write("f1.dir", list);
    dir.Write("f1.scn", scan);
    dir.Write("later.dir", later);
  }

  void ExpectUntouched(const std::string& message) {
    EXPECT_EQ(console.Text(), std::string(kLine) + message + "\n");
    EXPECT_EQ(dir.ReadBytes("f1.dir"), list);
    EXPECT_EQ(dir.ReadBytes("f1.scn"), scan);
    EXPECT_FALSE(dir.Exists("f1.tmp"));
    EXPECT_EQ(dir.ReadBytes("later.dir"), later);
  }

  Record list, scan, later;
};

TEST_F(FileDatabaseFailure, WriteError) {
  WriteBoard();
  bool result = true;
  {
    test::FileSizeLimit limit(10000);  // less than 100 records of 256 bytes
    result = ConvertFileDatabase();
  }
  EXPECT_FALSE(result);
  ExpectUntouched("ERROR WRITING " + dir.Path("f1.dir"));
}

TEST_F(FileDatabaseFailure, ListThatCannotBeMoved) {
  WriteBoard();
  test::RefuseChanges refuse(test::RefuseChanges::kRename, {dir.Path("f1.dir")});
  EXPECT_FALSE(ConvertFileDatabase());
  ExpectUntouched("UNABLE TO RENAME " + dir.Path("f1.dir"));
}

TEST_F(FileDatabaseFailure, NewListThatCannotBeCreated) {
  WriteBoard();
  test::RefuseChanges refuse(test::RefuseChanges::kCreate, {dir.Path("f1.dir")});
  EXPECT_FALSE(ConvertFileDatabase());
  ExpectUntouched("UNABLE TO CREATE " + dir.Path("f1.dir"));
}

TEST_F(FileDatabaseFailure, NewScanFileThatCannotBeCreated) {
  WriteBoard();
  test::RefuseChanges refuse(test::RefuseChanges::kCreate, {dir.Path("f1.scn")});
  EXPECT_FALSE(ConvertFileDatabase());
  EXPECT_EQ(console.Text(), std::string(kLine) + "UNABLE TO CREATE " + dir.Path("f1.scn") + "\n");
  EXPECT_EQ(dir.Read("f1.dir").size(), 100u * 256);  // the list was done before
  EXPECT_EQ(dir.ReadBytes("f1.scn"), scan);
  EXPECT_FALSE(dir.Exists("f1.tmp"));
  EXPECT_EQ(dir.ReadBytes("later.dir"), later);
}

}  // namespace
}  // namespace tav
