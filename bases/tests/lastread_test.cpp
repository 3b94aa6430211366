// Lastread pointers: user numbers turned into UserIds in place.
#include <string>

#include "bases/steps.h"
#include "bases/tests/fixtures.h"

namespace tav {
namespace {

using test::BasesTest;
using test::Concat;
using test::MsgBaseA37;
using test::Pattern;
using test::Record;

// Each test lays out "users.dat", "mbases.dat" and the ".jlr" files of the bases, runs
// ConvertLastRead once, then compares the status line and the bytes left on disk. A pointer's user
// number is a 1-based position in "users.dat"; the step replaces it with the UserId stored there,
// or with -1 when no such user exists.
const char* const kLine = "Updating Lastread pointers: 1.10 -> 1.12 : ";

// A lastread record of `user` whose other 12 bytes are all different.
Record LastRead(std::int32_t user, std::uint8_t seed) {
  // The pattern comes first because it fills all 16 bytes; PutI32 then overwrites bytes 4 to 7.
  // Comparing whole records therefore also shows that the other bytes survive.
  Record r = Pattern(16, seed);
  PutI32(r, 4, user);
  return r;
}

class LastReads : public BasesTest {
 protected:
  LastReads() {
    dir.MakeDir("msgs");
    msgs = dir.Path("msgs/");
  }
  std::string msgs;
};

TEST_F(LastReads, UserNumbersBecomeUserIds) {
  // Four whole users and a fragment of a fifth, which is no user.
  Record users = test::Users({501, 502, 503, 504});
  // 6144 bytes of whole records plus 700 make 6844, which holds only 4 full records, so user
  // number 5 is already out of range.
  users.resize(users.size() + 700, 0x11);
  dir.Write("users.dat", users);
  dir.Write("mbases.dat", Concat({MsgBaseA37("general", msgs), MsgBaseA37("nolast", msgs), MsgBaseA37("empty", msgs),
                                  MsgBaseA37("unopenable", msgs), MsgBaseA37("local", msgs)}));
  // A directory under the file's name makes the open fail. "local" comes later in the list, so its
  // conversion shows that the step carries on.
  dir.MakeDir("msgs/unopenable.jlr");
  // With four users, 3, 1 and 4 become 503, 501 and 504, while 0, 5 and -7 lie outside 1 to 4 and
  // become -1.
  dir.Write("msgs/general.jlr", Concat({LastRead(3, 1), LastRead(0, 2), LastRead(5, 3), LastRead(-7, 4),
                                        LastRead(1, 5), LastRead(4, 6)}));
  dir.Write("msgs/empty.jlr", "");
  const Record localTail = Pattern(9, 0x70);  // a trailing partial record stays as it is
  dir.Write("msgs/local.jlr", Concat({LastRead(2, 7), localTail}));

  ConvertLastRead();

  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
  EXPECT_EQ(dir.ReadBytes("msgs/general.jlr"), Concat({LastRead(503, 1), LastRead(-1, 2), LastRead(-1, 3),
                                                       LastRead(-1, 4), LastRead(501, 5), LastRead(504, 6)}));
  EXPECT_EQ(dir.Read("msgs/empty.jlr"), "");
  EXPECT_FALSE(dir.Exists("msgs/nolast.jlr"));
  EXPECT_EQ(dir.ReadBytes("msgs/local.jlr"), Concat({LastRead(502, 7), localTail}));
  EXPECT_EQ(dir.ReadBytes("users.dat"), users);
}

TEST_F(LastReads, WithoutUsersEveryPointerNamesNoUser) {
  dir.Write("mbases.dat", MsgBaseA37("general", msgs));
  dir.Write("msgs/general.jlr", Concat({LastRead(1, 1), LastRead(2, 2)}));
  ConvertLastRead();
  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
  EXPECT_EQ(dir.ReadBytes("msgs/general.jlr"), Concat({LastRead(-1, 1), LastRead(-1, 2)}));
}

// A missing list counts as an empty one and still ends in DONE, unlike a list that exists but
// cannot be opened.
TEST_F(LastReads, MissingBaseListHasNothingToConvert) {
  ConvertLastRead();
  EXPECT_EQ(console.Text(), std::string(kLine) + "DONE\n");
}

TEST_F(LastReads, BaseListThatCannotBeOpenedIsReported) {
  dir.MakeDir("mbases.dat");
  ConvertLastRead();
  EXPECT_EQ(console.Text(), std::string(kLine) + "UNABLE TO OPEN MBASES.DAT\n");
}

TEST_F(LastReads, TrailingPartialBaseRecordIsNoBase) {
  dir.Write("users.dat", test::Users({9}));
  const Record ghost = MsgBaseA37("ghost", msgs);
  // Taking the 300-byte fragment for a base would turn the pointer in "ghost.jlr" from 1 into 9.
  dir.Write("mbases.dat", Concat({MsgBaseA37("general", msgs), Record(ghost.begin(), ghost.begin() + 300)}));
  dir.Write("msgs/general.jlr", LastRead(1, 1));
  dir.Write("msgs/ghost.jlr", LastRead(1, 2));
  ConvertLastRead();
  EXPECT_EQ(dir.ReadBytes("msgs/general.jlr"), LastRead(9, 1));
  EXPECT_EQ(dir.ReadBytes("msgs/ghost.jlr"), LastRead(1, 2));
}

TEST_F(LastReads, WriteErrorEndsTheStepAndLeavesTheFile) {
  dir.Write("users.dat", test::Users({9}));
  // The order matters: "later" can only show that the step stopped if it is listed after the base
  // that fails.
  dir.Write("mbases.dat", Concat({MsgBaseA37("general", msgs), MsgBaseA37("later", msgs)}));
  const Record general = Concat({LastRead(1, 1), LastRead(1, 2)});
  dir.Write("msgs/general.jlr", general);
  dir.Write("msgs/later.jlr", LastRead(1, 3));
  {
    // The new contents go to a work name first; refusing it is the failed write.
    test::RefuseChanges refuse(test::RefuseChanges::kCreate, {msgs + "general.jlr.tmp"});
    ConvertLastRead();
  }
  EXPECT_EQ(console.Text(), std::string(kLine) + "ERROR WRITING " + msgs + "general.jlr\n");
  EXPECT_EQ(dir.ReadBytes("msgs/general.jlr"), general);
  EXPECT_EQ(dir.ReadBytes("msgs/later.jlr"), LastRead(1, 3));  // the step ended there
}

}  // namespace
}  // namespace tav
