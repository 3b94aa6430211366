// The event and server conversions on small fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "events/steps.h"
#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/prefix.h"
#include "lib/tests/faults.h"
#include "lib/tests/scratch.h"

namespace tav {
namespace {

using Record = std::vector<std::uint8_t>;

// Bytes run from 1 to 250 and are never zero, and since 11 and 250 share no factor, no value
// repeats within 250 bytes. A field copied from the wrong offset, or left at zero, therefore shows
// up. With seed 1 the first bytes are 2, 13, 24.
Record Pattern(std::size_t size, std::size_t seed) {
  Record r(size);
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<std::uint8_t>(1 + (i * 11 + seed) % 250);
  return r;
}

Record Join(const std::vector<Record>& parts) {
  Record all;
  for (const Record& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Record Slice(const Record& r, std::size_t offset, std::size_t count) {
  return Record(r.begin() + static_cast<std::ptrdiff_t>(offset),
                r.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// The three strings occupy bytes 1-41, 52-212 and 213-373, each with its length byte first. Bytes
// 0, 42-51 and 374-411 keep the pattern, so the fields between the strings are tested too.
Record EventA37(std::size_t seed, std::string_view name, std::string_view first, std::string_view second) {
  Record r = Pattern(412, seed);
  PutStr(r, 1, 40, name);
  PutStr(r, 52, 160, first);
  PutStr(r, 213, 160, second);
  return r;
}

// The 1.12 A39 event, written out field by field.
Record EventA39(const Record& o, std::int32_t index) {
  // Starting from zeros makes the later whole-record comparison cover the gaps as well: bytes 5
  // and 541-546 and the tail from 552 must stay zero.
  Record n(640, 0);
  PutI32(n, 0, index);
  n[4] = o[0];
  PutStr(n, 6, 40, GetStr(o, 1, 40));
  // These three copies together move old bytes 42-51 to 47-56, a shift of five: four for the index
  // in front and one for the unused byte 5.
  CopyBytes(n, 47, o, 42, 1);
  CopyBytes(n, 48, o, 43, 2);
  CopyBytes(n, 50, o, 45, 7);
  PutStr(n, 57, 160, GetStr(o, 52, 160));
  PutStr(n, 218, 160, GetStr(o, 213, 160));
  PutStr(n, 379, 160, GetStr(o, 213, 160));
  n[540] = o[375];
  CopyBytes(n, 547, o, 376, 4);
  n[551] = o[380];
  return n;
}

Record ServerA37(std::size_t seed) {
  Record r = Pattern(128, seed);
  PutStr(r, 1, 19, "Telnet");
  PutStr(r, 21, 39, "bbs.example.org");
  r[66] = 200;  // a length byte above the capacity of the str[6]
  return r;
}

Record ServerA39(const Record& o, std::string_view webRoot) {
  Record n(384, 0);
  n[0] = o[0];
  PutStr(n, 1, 19, GetStr(o, 1, 19));
  PutStr(n, 21, 39, GetStr(o, 21, 39));
  n[61] = o[61];
  CopyBytes(n, 62, o, 62, 4);
  // The old length byte of 200 must be read as 6, the old capacity, so bytes 66-74 become the
  // length 6, six characters and two zeros.
  PutStr(n, 66, 8, GetStr(o, 66, 6));
  // Together with the single bytes below, this moves all of the old bytes 73-93 into 75-95, but
  // not in order: 86 comes from 92, while 87-89 come from 81-83. A single block copy would not
  // pass.
  const std::pair<std::size_t, std::size_t> words[] = {{75, 73}, {77, 75}, {81, 79}, {83, 84}, {90, 87}};
  for (auto [to, from] : words) CopyBytes(n, to, o, from, 2);
  const std::pair<std::size_t, std::size_t> singles[] = {{79, 77}, {80, 78}, {85, 86}, {86, 92}, {87, 81},
                                                         {88, 82}, {89, 83}, {92, 89}, {93, 90}, {94, 91},
                                                         {95, 93}};
  for (auto [to, from] : singles) n[to] = o[from];
  PutStr(n, 96, 80, webRoot);
  return n;
}

// One row per step, so that the failure tests run both through the same cases. The expected
// console text is put together from label and createError, and oldSize is the length of one whole
// old record.
struct Kind {
  const char* name;
  std::function<bool()> run;
  std::string label;
  std::string oldName;
  std::string newName;
  std::size_t oldSize;
  std::string createError;
};

const Kind kKinds[] = {
    {"events", ConvertEvents, "Updating Event records to 1.12 : ", "event.dat", "event.new", 412,
     "UNABLE TO CREATE EVENT.NEW"},
    {"servers", ConvertServers, "Updating Server records to 1.12 : ", "servers.dat", "servers.new", 128,
     "UNABLE TO CREATE SERVERS.NEW"},
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Prefix() is shared by the whole test program, so it is reset before each test; otherwise
    // paths set by an earlier test, such as the long ones below, would carry over.
    Prefix() = ConfigPrefix{};
    Prefix().SetDataPath(dir_.Root());
    Prefix().SetSystemPath("/bbs/");
  }
  test::ScratchDir dir_;
};

TEST_F(EventsTest, MissingOldFileIsASuccessWithoutNewFile) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    console::Capture cap;
    EXPECT_TRUE(k.run());
    EXPECT_EQ(cap.Text(), k.label + "File not found\n");
    EXPECT_FALSE(dir_.Exists(k.newName));
  }
}

TEST_F(EventsTest, OldFileThatCannotBeOpenedFails) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // A directory under the old name exists but is no readable data file, which separates this
    // failure from the missing file that counts as success.
    dir_.MakeDir(k.oldName);
    console::Capture cap;
    EXPECT_FALSE(k.run());
    EXPECT_EQ(cap.Text(), k.label + "UNABLE TO OPEN DATA FILE\n");
    EXPECT_FALSE(dir_.Exists(k.newName));
  }
}

TEST_F(EventsTest, NewFileThatCannotBeCreatedFails) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // One whole old record is there so that the step gets past opening its input and fails at the
    // directory standing in the way of the new file.
    dir_.Write(k.oldName, Record(k.oldSize, 1));
    dir_.MakeDir(k.newName);
    console::Capture cap;
    EXPECT_FALSE(k.run());
    EXPECT_EQ(cap.Text(), k.label + k.createError + "\n");
  }
}

TEST_F(EventsTest, EmptyOldFileGivesAnEmptyNewFile) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // An empty file is not treated like a missing one: the new file must exist, with no records in
    // it.
    dir_.Write(k.oldName, Record{});
    console::Capture cap;
    EXPECT_TRUE(k.run());
    EXPECT_EQ(cap.Text(), k.label + "Success\n");
    ASSERT_TRUE(dir_.Exists(k.newName));
    EXPECT_EQ(dir_.ReadBytes(k.newName), Record{});
  }
}

// A partial ".new" file must never be left for the driver to swap in.
TEST_F(EventsTest, FailedWriteRemovesThePartialNewFile) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // Forty records convert to 40 * 640 = 25600 bytes of events and 40 * 384 = 15360 bytes of
    // servers.
    const Record old = Join(std::vector<Record>(40, Record(k.oldSize, 2)));  // converted: over 8192 bytes
    dir_.Write(k.oldName, old);
    console::Capture cap;
    bool ok = true;
    {
      // The limit is scoped to the run alone. The old servers file and the larger old events file
      // are already written by then.
      test::FileSizeLimit limit(8192);
      ok = k.run();
    }
    EXPECT_FALSE(ok);
    std::string upper = k.newName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(cap.Text(), k.label + "UNABLE TO WRITE " + upper + "\n");
    EXPECT_FALSE(dir_.Exists(k.newName));
    EXPECT_EQ(dir_.ReadBytes(k.oldName), old);
  }
}

TEST_F(EventsTest, EventsAreNumberedAndTheSecondTextIsStoredTwice) {
  const std::vector<Record> old = {
      EventA37(1, "Nightly", "first one", "second one"),
      EventA37(2, "Weekly", "", std::string(160, 'z')),
      EventA37(3, "Backup", "only first", ""),
  };
  // The last 300 bytes are less than one 412-byte record and must be dropped: 1536 bytes give
  // three new records, not four. The records also cover an empty first text, a second text of the
  // full 160 characters and an empty second text.
  dir_.Write("event.dat", Join({old[0], old[1], old[2], Record(300, 9)}));
  console::Capture cap;
  EXPECT_TRUE(ConvertEvents());
  EXPECT_EQ(cap.Text(), "Updating Event records to 1.12 : Success\n");

  const Record out = dir_.ReadBytes("event.new");
  ASSERT_EQ(out.size(), 3u * 640);
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Record n = Slice(out, static_cast<std::size_t>(i) * 640, 640);
    EXPECT_EQ(GetI32(n, 0), i + 1);
    EXPECT_EQ(n, EventA39(old[static_cast<std::size_t>(i)], i + 1));
  }
  const Record first = Slice(out, 0, 640);
  EXPECT_EQ(GetStr(first, 57, 160), "first one");
  EXPECT_EQ(GetStr(first, 218, 160), "second one");
  EXPECT_EQ(GetStr(first, 379, 160), "second one");
}

TEST_F(EventsTest, ServersGetTheWebRootWhateverTheOldRecordHeld) {
  const Record old = ServerA37(5);
  dir_.Write("servers.dat", Join({old, Record(72, 3)}));  // 200 bytes: one record
  console::Capture cap;
  EXPECT_TRUE(ConvertServers());
  EXPECT_EQ(cap.Text(), "Updating Server records to 1.12 : Success\n");
  const Record n = dir_.ReadBytes("servers.new");
  EXPECT_EQ(n, ServerA39(old, "/bbs/webroot/"));
  // Spelled out by hand, so that the clamped length and the zero padding do not rest on GetStr and
  // PutStr alone.
  EXPECT_EQ(Slice(n, 66, 9), Join({Record{6}, Slice(old, 67, 6), Record(2, 0)}));
}

TEST_F(EventsTest, WebRootIsCutAtEightyCharacters) {
  struct Case {
    std::string systemPath;
    std::string webRoot;
  };
  const std::string path76(76, 'm');
  const std::string path80(80, 'n');
  // The step appends "webroot/" and cuts the result at 80: 76 characters leave room for "webr",
  // and 80 leave room for nothing.
  const Case cases[] = {
      {"/bbs/", "/bbs/webroot/"},
      {path76, path76 + "webr"},
      {path80, path80},
  };
  // Two records show that each one gets the web root, at 96 and at 384 + 96. The same old file
  // serves every case, so a run must replace the servers.new of the run before; appending would
  // break the size check.
  dir_.Write("servers.dat", Join({ServerA37(1), ServerA37(2)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemPath);
    Prefix().SetSystemPath(c.systemPath);
    console::Capture cap;
    ASSERT_TRUE(ConvertServers());
    const Record out = dir_.ReadBytes("servers.new");
    ASSERT_EQ(out.size(), 2u * 384);
    EXPECT_EQ(GetStr(out, 96, 80), c.webRoot);
    EXPECT_EQ(GetStr(out, 384 + 96, 80), c.webRoot);
  }
}

}  // namespace
}  // namespace tav
