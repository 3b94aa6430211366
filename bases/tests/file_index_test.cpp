// List indexes: one CRC-64 of the upper-cased name per file list record.
#include <string>

#include "bases/steps.h"
#include "bases/tests/fixtures.h"
#include "lib/crc64.h"

namespace tav {
namespace {

using test::BasesTest;
using test::Concat;
using test::FileBaseA37;
using test::ListRecordA47;
using test::Pattern;
using test::Record;
using test::U64Bytes;

const char* const kLine = "Creating filebase list indexes           : ";

// A list record whose other fields are filled, so that only the name can
// be what is hashed.
Record Listed(const std::string& name) {
  // The seed is the name's length, so the filler also differs between names of different length.
  Record r = Pattern(121, static_cast<std::uint8_t>(name.size()));
  Record named = ListRecordA47(name);
  // Copies the whole name field, 70 characters plus one byte, and leaves the pattern in the other
  // 50 bytes of the record.
  std::copy(named.begin(), named.begin() + 71, r.begin());
  return r;
}

using FileIndexes = BasesTest;

TEST_F(FileIndexes, EachListRecordGetsTheCrcOfItsUpperCasedName) {
  // The order matters: "empty" comes last, so its index shows that the step went on after the base
  // without a list and the one whose index could not be created.
  dir.Write("fbases.dat", Concat({FileBaseA37("alpha"), FileBaseA37("nolist"), FileBaseA37("noindex"),
                                  FileBaseA37("empty")}));
  const Record noindexList = Listed("ABC");
  dir.Write("noindex.dir", noindexList);
  dir.MakeDir("noindex.dfx");  // no index can be created here: the base is skipped
  dir.Write("alpha.dir", Concat({Listed("ABC"), Listed("readme.txt"), Listed("README.TXT"), Listed("caf\xe9")}));
  dir.Write("empty.dir", "");
  const Record readme = U64Bytes(Crc64Str("README.TXT"));

  CreateFileIndexes();

  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
  // The value for "ABC" is written out, which pins the CRC itself; the others come from Crc64Str
  // and only check what is hashed. Both spellings of the readme share one value, and the byte 0xE9
  // stays as it is when upper-cased.
  EXPECT_EQ(dir.ReadBytes("alpha.dfx"),
            Concat({U64Bytes(0x157F557E7933D0D4ULL), readme, readme, U64Bytes(Crc64Str("CAF\xe9"))}));
  EXPECT_FALSE(dir.Exists("nolist.dfx"));
  EXPECT_EQ(dir.ReadBytes("noindex.dir"), noindexList);
  ASSERT_TRUE(dir.Exists("empty.dfx"));
  EXPECT_EQ(dir.Read("empty.dfx"), "");
}

TEST_F(FileIndexes, OldIndexIsReplaced) {
  dir.Write("fbases.dat", FileBaseA37("alpha"));
  dir.Write("alpha.dir", Listed("ABC"));
  // Ten entries of 8 bytes, longer than the new index, so leftovers behind the single new entry
  // would be noticed.
  dir.Write("alpha.dfx", Pattern(80, 1));
  CreateFileIndexes();
  EXPECT_EQ(dir.ReadBytes("alpha.dfx"), U64Bytes(0x157F557E7933D0D4ULL));
}

TEST_F(FileIndexes, ManyRecordsCrossEveryBufferBoundary) {
  Record list;
  Record index;
  // The list comes to 121000 bytes and the index to 8000. Each name is different, so a lost,
  // repeated or shifted record changes the comparison.
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "file" + std::to_string(i) + ".zip";
    const Record r = Listed(name);
    list.insert(list.end(), r.begin(), r.end());
    const Record e = U64Bytes(Crc64Str("FILE" + std::to_string(i) + ".ZIP"));
    index.insert(index.end(), e.begin(), e.end());
  }
  dir.Write("fbases.dat", FileBaseA37("big"));
  dir.Write("big.dir", list);
  CreateFileIndexes();
  EXPECT_EQ(dir.ReadBytes("big.dfx"), index);
}

TEST_F(FileIndexes, TrailingPartialRecordsAreNotIndexed) {
  // The fragment of a base naming "ghost" is no base, and the fragment of a
  // list record names no file.
  const Record ghost = FileBaseA37("ghost");
  // The 150 bytes kept reach past the file name at 104, so "ghost" is readable in the fragment. As
  // ghost.dir exists too, a reader that accepted the short record would create ghost.dfx.
  dir.Write("fbases.dat", Concat({FileBaseA37("alpha"), Record(ghost.begin(), ghost.begin() + 150)}));
  dir.Write("alpha.dir", Concat({Listed("ABC"), Pattern(50, 2)}));
  dir.Write("ghost.dir", Listed("ABC"));
  CreateFileIndexes();
  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
  EXPECT_EQ(dir.ReadBytes("alpha.dfx"), U64Bytes(0x157F557E7933D0D4ULL));
  EXPECT_FALSE(dir.Exists("ghost.dfx"));
}

TEST_F(FileIndexes, MissingBaseListBuildsNothing) {
  CreateFileIndexes();
  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
  // Not even an empty index or work file may be left behind.
  EXPECT_TRUE(dir.List().empty());
}

TEST_F(FileIndexes, WriteErrorLeavesNoPartialIndexAndEndsTheStep) {
  Record list;
  for (int i = 0; i < 1000; ++i) {
    const Record r = Listed("f" + std::to_string(i));
    list.insert(list.end(), r.begin(), r.end());
  }
  dir.Write("fbases.dat", Concat({FileBaseA37("big"), FileBaseA37("later")}));
  dir.Write("big.dir", list);
  dir.Write("later.dir", Listed("ABC"));
  {
    // The full index needs 8000 bytes, so the write fails after at most 625 entries. Unlike an
    // index that cannot be created, this ends the step, and "later" gets none. The step returns
    // nothing, so the console text is the only report.
    test::FileSizeLimit limit(5000);
    CreateFileIndexes();
  }
  EXPECT_EQ(console.Text(), std::string(kLine) + "ERROR WRITING " + dir.Path("big.dfx") + "\n");
  EXPECT_FALSE(dir.Exists("big.dfx"));
  EXPECT_FALSE(dir.Exists("later.dfx"));
  EXPECT_EQ(dir.ReadBytes("big.dir"), list);
}

}  // namespace
}  // namespace tav
