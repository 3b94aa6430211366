// StrToInt and the date texts (DateStrToJulian, IsDateStr) held against
// their rules: the input is the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "lib/dates.h"
#include "lib/strings.h"

namespace tav::fuzz {
namespace {

// The month indexes the table directly, so it must already be 1 to 12; CheckDate returns on other
// months first.
int DaysInMonth(std::int64_t year, std::int64_t month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void CheckNumber(std::string_view text) {
  const std::int64_t got = StrToInt(text);
  const std::int64_t want = ref::StrToInt(text);
  Expect(got == want, "StrToInt(\"" + Describe(text) + "\") is " + std::to_string(got) + ", expected " +
                          std::to_string(want));
  // The round trip starts from the parsed value, not the input, so it holds for texts that are not
  // in IntToStr's own form.
  Expect(StrToInt(IntToStr(got)) == got, "StrToInt does not read back IntToStr(" + std::to_string(got) + ")");
}

// For a text that names a real calendar date the day-number formula of the
// date texts must agree with JulianDay.
void CheckDate(std::string_view text) {
  const std::int32_t got = DateStrToJulian(text);
  Expect(got == ref::DateStrToJulian(text), "DateStrToJulian(\"" + Describe(text) + "\") is " +
                                                std::to_string(got) + ", expected " +
                                                std::to_string(ref::DateStrToJulian(text)));
  Expect(IsDateStr(text) == ref::IsDateStr(text), "IsDateStr(\"" + Describe(text) + "\") is wrong");
  // Month, day and year are read at offsets 0, 3 and 6, and the separators are not looked at.
  // substr throws when its start is past the end, hence the size tests. A missing year counts as
  // 0, so "02/29" is checked as 29 February 2000.
  const std::int64_t month = ref::StrToInt(text.substr(0, 2));
  const std::int64_t day = text.size() > 3 ? ref::StrToInt(text.substr(3, 2)) : 0;
  std::int64_t year = text.size() > 6 ? ref::StrToInt(text.substr(6, 2)) : 0;
  if (year < 0 || year > 99 || month < 1 || month > 12) return;
  // Two-digit years turn over at 40: 39 becomes 2039 and 40 becomes 1940. The century must be
  // added before the day check, which needs the full year for leap years.
  year += year >= 40 ? 1900 : 2000;
  if (day < 1 || day > DaysInMonth(year, month)) return;
  const std::int32_t julian = ref::JulianDay(static_cast<std::int32_t>(year), static_cast<std::int32_t>(month),
                                             static_cast<std::int32_t>(day));
  Expect(got == julian, "DateStrToJulian(\"" + Describe(text) + "\") disagrees with JulianDay: " +
                            std::to_string(got) + " against " + std::to_string(julian));
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input has no terminating NUL and may hold NUL bytes, so the view carries its length.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tav::fuzz::CheckNumber(text);
  tav::fuzz::CheckDate(text);
  return 0;
}
