/*
 * Checks the string helpers on fixed examples: parsing and printing integers, ASCII case,
 * trimming, path edits, joining and substrings. Input that cannot be used is expected to give a
 * plain value such as 0 or an empty string, not an error. Several results are limited to 255
 * characters.
 */
#include <gtest/gtest.h>

#include "lib/strings.h"

namespace tav {
namespace {

// A value of 0 stands both for a real zero, as in "000", and for refused text, as in "abc", so the
// result alone cannot tell them apart.
struct IntCase {
  const char* text;
  std::int64_t value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ParsesOrGivesZero) { EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << GetParam().text; }

// $, x and 0x mark hexadecimal, % binary and & octal, so "&17" is 8 + 7 = 15, while "08" stays
// decimal. A sign comes before the mark, as in "-$10". A leading tab is skipped but a trailing one
// spoils the number. Values beyond the signed 64-bit range give 0 and do not wrap:
// $FFFFFFFFFFFFFFFF is not -1.
INSTANTIATE_TEST_SUITE_P(Cases, StrToIntTest,
                         ::testing::Values(IntCase{"12", 12}, IntCase{" 7 ", 7}, IntCase{"08", 8}, IntCase{"", 0},
                                           IntCase{"1a", 0}, IntCase{"$1F", 31}, IntCase{"-5", -5},
                                           IntCase{"x", 0}, IntCase{"x1f", 31}, IntCase{"X10", 16},
                                           IntCase{"0x1F", 31}, IntCase{"0X10", 16}, IntCase{"%101", 5},
                                           IntCase{"&17", 15}, IntCase{"+9", 9}, IntCase{"-$10", -16},
                                           IntCase{"%102", 0}, IntCase{"&8", 0}, IntCase{"\t42", 42},
                                           IntCase{"42\t", 0}, IntCase{"-", 0}, IntCase{"$", 0},
                                           IntCase{"9223372036854775807", INT64_MAX},
                                           IntCase{"-9223372036854775808", INT64_MIN},
                                           IntCase{"9223372036854775808", 0}, IntCase{"$FFFFFFFFFFFFFFFF", 0},
                                           IntCase{"000", 0}, IntCase{"555", 555}, IntCase{"abc", 0}));

TEST(Strings, CaseMappingTouchesOnlyAsciiLetters) {
  // Bytes above 127 must pass through unchanged.
  const std::string mixed = "aZ09\xE9\xC4-_";
  EXPECT_EQ(UpperStr(mixed), "AZ09\xE9\xC4-_");
  EXPECT_EQ(LowerStr(mixed), "az09\xE9\xC4-_");
}

TEST(Strings, IntToStr) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The smallest value has no positive counterpart in 64 bits, so negating it before printing
  // would overflow.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(Strings, Strip) {
  EXPECT_EQ(StripBoth("  a b  ", ' '), "a b");
  EXPECT_EQ(StripBoth("xxxx", 'x'), "");
  EXPECT_EQ(StripLeft("//a/", '/'), "a/");
  EXPECT_EQ(StripRight("//a//", '/'), "//a");
}

TEST(Strings, AddSlash) {
  EXPECT_EQ(AddSlash("/bbs"), "/bbs/");
  EXPECT_EQ(AddSlash("/bbs/"), "/bbs/");
  EXPECT_EQ(AddSlash(""), "/");
  // A trailing backslash already counts as a separator.
  EXPECT_EQ(AddSlash("c:\\bbs\\"), "c:\\bbs\\");
  // At 255 characters there is no room for a slash, so the length stays the same.
  EXPECT_EQ(AddSlash(std::string(255, 'a')).size(), 255u);
}

TEST(Strings, StripExtension) {
  EXPECT_EQ(StripExtension("prompts.dat"), "prompts");
  EXPECT_EQ(StripExtension("a.b.c"), "a.b");
  EXPECT_EQ(StripExtension("plain"), "plain");
  // The last dot counts even inside a directory name, so a path with dotted directories loses its
  // tail.
  EXPECT_EQ(StripExtension("old.dir/file"), "old");
}

TEST(Strings, JoinKeepsTheFirst255Characters) {
  const std::string a(200, 'a');
  const std::string b(100, 'b');
  // 200 + 100 characters are cut to 255, which leaves 55 of the second string.
  const std::string joined = Join({a, b});
  ASSERT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined.substr(0, 200), a);
  EXPECT_EQ(joined.substr(200), std::string(55, 'b'));
}

TEST(Strings, SubStrCountsFromOne) {
  EXPECT_EQ(SubStr("12/31/99", 1, 2), "12");
  EXPECT_EQ(SubStr("12/31/99", 7, 2), "99");
  // Position 4 has one character left, so one is returned; a start past the end gives an empty
  // string.
  EXPECT_EQ(SubStr("12/3", 4, 2), "3");
  EXPECT_EQ(SubStr("12", 4, 2), "");
}

}  // namespace
}  // namespace tav
