// The user record conversions, which only the steps reach: ConvertUsersA39
// and ConvertUsersA40 on a one-file installation whose "users.dat" holds
// the input. Every record of "users.new" is compared with the reference
// execution of the field map plus the fields the step sets itself (the
// password record, the day numbers, the password text cleared at A40).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "users/layouts.h"
#include "users/steps.h"

namespace tav::fuzz {
namespace {

using namespace users;

constexpr std::string_view kLabel = "Updating User records to 1.12 : ";

// The kind-0 password record of `text` at offset 8 of `rec`.
void PutPasswordRecord(Record& rec, const std::string& text, bool upperCase) {
  // Clearing the whole record first leaves zeros in every byte the text does not reach. Text
  // beyond kPasswordTextSize is cut off.
  std::fill(rec.begin() + kPasswordRec, rec.begin() + kPasswordRec + kPasswordSize, 0);
  for (std::size_t i = 0; i < text.size() && i < kPasswordTextSize; ++i) {
    char c = text[i];
    if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    rec[kPasswordRec + kPasswordText + i] = static_cast<std::uint8_t>(c);
  }
}

// The field map runs first and the fields the step sets itself are then written over its result;
// in the other order the map's output would replace them. The password keeps its case here, unlike
// in ExpectedA40.
Record ExpectedA39(const Record& old) {
  Record want = ref::Expected(kUserA37ToA39, old);
  PutPasswordRecord(want, ref::Text(old.data() + kPlainPasswordA37, 15), false);
  for (int i = 0; i < 2; ++i) {
    const std::string date = ref::Text(old.data() + kDateA37[i], 8);
    // A text that is no date gives day 0 and not whatever number DateStrToJulian makes of it.
    const std::int32_t day = ref::IsDateStr(date) ? ref::DateStrToJulian(date) : 0;
    ref::Store(want.data() + kJulianDayA39[i], 4, static_cast<std::uint32_t>(day));
  }
  return want;
}

// A record whose plain password is empty must come through byte for byte, its existing password
// record included. Otherwise the upper-cased text replaces that record and the whole plain field,
// length byte included, becomes zero.
Record ExpectedA40(const Record& old) {
  Record want = old;
  const std::string pending = ref::Text(old.data() + kPlainPassword, kPlainPasswordSize - 1);
  if (pending.empty()) return want;
  PutPasswordRecord(want, pending, true);
  std::fill(want.begin() + kPlainPassword, want.begin() + kPlainPassword + kPlainPasswordSize, 0);
  return want;
}

void Check(bool a39, Standing standing, const std::string& users) {
  FreshCase();
  UsePaths("data/", "sys/");
  MakeDirs("data");
  PlaceInput("data/users.dat", standing, users);
  bool ok = false;
  const std::string out = Captured([&] { ok = a39 ? ConvertUsersA39() : ConvertUsersA40(); });
  const std::string step = a39 ? "ConvertUsersA39" : "ConvertUsersA40";
  if (standing != Standing::File) {
    // A missing users.dat counts as success, as there is nothing to convert; one that is there but
    // cannot be opened makes the step return false with another message.
    const bool missing = standing == Standing::Missing;
    Expect(ok == missing, step + " result for an unopenable users.dat");
    Expect(out == std::string(kLabel) + (missing ? "No database found\n" : "UNABLE TO OPEN USERS.DAT\n"),
           step + " printed \"" + Describe(out) + "\"");
    Expect(!IsFile("data/users.new"), step + " left users.new without a users.dat");
    return;
  }
  Expect(ok && out == std::string(kLabel) + "Success\n", step + " printed \"" + Describe(out) + "\"");
  // The result goes to users.new only, so the old file must still hold the input unchanged.
  Expect(ReadFileOr("data/users.dat") == users, step + " changed users.dat");
  std::string fresh;
  Expect(ReadFile("data/users.new", fresh), step + " wrote no users.new");
  const std::vector<Record> olds = WholeRecords(users, kUserSize);
  // A partial record at the end is dropped: two and a half old records give two new ones. This
  // comes before the loop, which indexes news by the count of olds.
  Expect(fresh.size() == olds.size() * kUserSize, step + ": users.new is not one record per whole old record");
  const std::vector<Record> news = WholeRecords(fresh, kUserSize);
  for (std::size_t i = 0; i < olds.size(); ++i) {
    const std::string what = step + ", record " + std::to_string(i + 1);
    ExpectRecord(what, a39 ? ExpectedA39(olds[i]) : ExpectedA40(olds[i]), news[i]);
    if (a39) ExpectCleanStrings(what, kRecUserDataA39, news[i]);
  }
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // FuzzedDataProvider takes integers from the end of the input, so users.dat gets the bytes from
  // the front and the last byte steers. Bit 0 picks the step and the other bits the standing: 5
  // means ConvertUsersA39 with StandingFrom(2).
  const auto how = in.ConsumeIntegral<std::uint8_t>();
  tav::fuzz::Check((how & 1) != 0, tav::fuzz::StandingFrom(static_cast<std::uint8_t>(how >> 1)),
                   in.ConsumeRemainingBytesAsString());
  return 0;
}
