// "users.dat" of the sample tree.
#include <vector>

#include "tools/sample_tree.h"
#include "users/layouts.h"

namespace tav::sample {
namespace {

using users::kRecUserDataA37;

// Lower-cased, a first name also becomes the part before the "@" of the mail address, so an entry
// should stay one plain word.
constexpr std::string_view kFirstNames[] = {"Alice", "Boris", "Carla", "Dmitri", "Elena", "Farid", "Greta",
                                            "Hugo",  "Ines",  "Jonas", "Keiko",  "Lars",  "Mina",  "Nils",
                                            "Olga",  "Pavel", "Quinn", "Rosa",   "Sven",  "Tara"};
constexpr std::string_view kLastNames[] = {"Berne", "Castell", "Dorn", "Ellis", "Fenwick", "Garza", "Holm",
                                           "Ivers", "Jansen",  "Kole", "Lund",  "Marsh",   "Novak", "Ortiz",
                                           "Price", "Quade",   "Rask", "Stone", "Thorne",  "Ueda"};
// MixedCasePassword raises the first letter by plain ASCII arithmetic and draws a second position
// behind it, so an entry must start with a lower-case letter and have at least two. The shortest
// here have five, which leaves two small letters even when three are raised.
constexpr std::string_view kPasswordWords[] = {"dragon", "sunset", "modem", "falcon", "pixel", "orbit",
                                               "harbor", "copper", "violet", "thunder", "lantern", "marble"};
constexpr std::string_view kCities[] = {"Springfield", "Riverton", "Lakeside", "Fairview", "Oakdale",
                                        "Milford",     "Ashland",  "Brookfield", "Clayton", "Dayton"};
constexpr std::string_view kStreets[] = {"Elm Street", "Oak Avenue", "Mill Road", "Harbor Lane", "Cedar Court"};
// Drawn for the records after the first; record 0 gets 255 instead.
constexpr std::uint32_t kSecurityLevels[] = {10, 20, 30, 50};
constexpr std::string_view kComputers[] = {"Amiga", "PC", "Atari", "C64"};
constexpr std::string_view kTerminals[] = {"ANSI", "Avatar", "RIP", "TTY"};
constexpr std::string_view kEditors[] = {"Editor: full screen", "Editor: line"};
// Distinct ids, none equal to its record number, in no particular order.
std::vector<std::uint32_t> UserIds(std::uint64_t seed, std::uint32_t count) {
  // A generator of its own: drawing ids takes no numbers from the ones BuildUser makes.
  Rng rng(seed, "user ids");
  std::vector<std::uint32_t> ids(count);
  // The ranges do not overlap, which makes the ids distinct without a lookup: i = 0 gives 1000 to
  // 1002, i = 1 gives 1003 to 1005. A wider draw needs a wider step.
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = 1000 + 3 * i + rng.Below(3);
  // A shuffle from the end: position i - 1 swaps with one at or before it, possibly itself. With
  // no ids or one the loop does not run.
  for (std::uint32_t i = count; i > 1; --i) std::swap(ids[i - 1], ids[rng.Below(i)]);
  return ids;
}

// A word and two digits with one to three letters raised: always mixed case.
std::string MixedCasePassword(Rng& rng) {
  std::string word(rng.Pick(kPasswordWords));
  // Raised unconditionally, so the capital letter does not depend on the draws below.
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  // Up to two further draws. One may hit a letter already raised; the range check then leaves it
  // alone, since subtracting again would give a wrong character.
  for (std::uint32_t n = rng.Below(3); n > 0; --n) {
    // Starts at 1 to pass over the raised first letter: for "orbit" the position lies between 1
    // and 4.
    const std::size_t at = 1 + rng.Below(static_cast<std::uint32_t>(word.size() - 1));
    if (word[at] >= 'a' && word[at] <= 'z') word[at] = static_cast<char>(word[at] - 'a' + 'A');
  }
  return word + TwoDigits(rng.Below(100));
}

// The number is drawn in a statement of its own because C++ does not fix the order in which the
// operands of "+" are evaluated. Both draws in one expression could give another address for the
// same seed under another compiler.
std::string Address(Rng& rng) {
  const std::string number = IntToStr(rng.Between(1, 999));
  return number + " " + std::string(rng.Pick(kStreets));
}

// Fills one zeroth-based record in place. The id comes from outside because it is shuffled over
// the whole user list, while the other values follow from the seed and i.
void BuildUser(Bytes rec, std::uint64_t seed, std::uint32_t i, std::uint32_t id) {
  const auto& L = kRecUserDataA37;
  // Seeded with the record's index, so a record's draws do not depend on how many users come
  // before or after it.
  Rng rng(seed, "user", i);
  // Names and city are drawn ahead of the chain because some are used twice: the first name in the
  // full name and the mail address, the city in its own field and the note.
  const std::string first(rng.Pick(kFirstNames));
  const std::string last(rng.Pick(kLastNames));
  const std::string city(rng.Pick(kCities));
  Fields f(rec);
  // Each call in the chain finishes before the next one's arguments are evaluated, so the draws
  // happen in the order written; a draw added in the middle changes the values behind it. Record 0
  // takes no draw for its level. The packed last call (2003 to 2005) and first call (1994 to 2002)
  // have ranges that do not overlap, which keeps them in order.
  f.Set(IntNamed(L, "UserId"), id)
      .Set(IntAt(L, 4), i == 0 ? 255 : rng.Pick(kSecurityLevels))
      .Set(StrAt(L, 8), UserHandle(seed, i))
      .Set(StrAt(L, 39), first + " " + last)
      .Set(StrNamed(L, "PlainPassword"), MixedCasePassword(rng))
      .Set(StrAt(L, 86), Address(rng))
      .Set(StrAt(L, 117), city)
      .Set(StrAt(L, 143), IntToStr(rng.Between(10000, 99999)))
      .Set(StrAt(L, 153), "555-" + IntToStr(rng.Between(1000, 9999)))
      .Set(StrAt(L, 169), "555-" + IntToStr(rng.Between(1000, 9999)))
      .Set(IntAt(L, 185), rng.Below(1000))
      .Set(IntAt(L, 189), rng.Below(2))
      .Set(StrAt(L, 190), "Calls from " + city)
      .Set(StrAt(L, 251), "Heard of us on a BBS list", 0)
      .Set(StrAt(L, 251), rng.Pick(kComputers), 1)
      .Set(StrAt(L, 861), LowerStr(first) + "@example.org")
      .Set(StrAt(L, 892), "Sample Network")
      .SetAll(IntAt(L, 913), {rng.Below(5000), rng.Below(5000)})
      .Set(IntAt(L, 921), rng.Between(24, 80))
      .Set(StrAt(L, 923), RandomDateText(rng, 1950, 1985))  // birth date
      .Set(IntAt(L, 932), rng.Below(2))
      .Set(StrAt(L, 933), RandomDateText(rng, 1994, 2004))  // first call
      .Set(StrAt(L, 942), rng.Pick(kTerminals))
      .Set(StrAt(L, 963), "en")
      .SetAll(IntAt(L, 968), {1, 0, 1, 2})
      .Set(StrAt(L, 972), rng.Pick(kEditors))
      .Set(StrAt(L, 993), "Signature of " + UserHandle(seed, i))
      .Set(IntAt(L, 1044), RandomDos(rng, 2003, 2005))  // last call
      .Set(IntAt(L, 1048), RandomDos(rng, 1994, 2002))  // first call
      .Set(IntAt(L, 1052), rng.Below(100000))
      .SetAll(IntAt(L, 1056), {rng.Below(60), rng.Below(60), rng.Below(60)})
      .SetAll(IntAt(L, 1062), {rng.Below(3000), rng.Below(500), rng.Below(80), rng.Below(400),
                               rng.Below(20000), rng.Below(90000)})
      .Set(IntAt(L, 1086), rng.Below(1000))
      .Fill(BytesAt(L, 1088), rng)
      .Set(IntAt(L, 1090), rng.Below(1000))
      .Fill(BytesAt(L, 1092), rng)
      .SetAll(IntAt(L, 1100), {rng.Below(9), rng.Below(9), rng.Below(9), rng.Below(9)})
      .Fill(BytesAt(L, 1108), rng)
      .SetAll(IntAt(L, 1128), {1, rng.Below(2), rng.Below(2)})
      .Set(IntAt(L, 1131), rng.Below(100000))
      .SetAll(IntAt(L, 1135), {1, 1, 0, 1, 0, 0, 1})
      .Fill(BytesAt(L, 1142), rng)
      .Set(IntAt(L, 1146), rng.Below(4))
      .Fill(BytesAt(L, 1147), rng)
      .Set(IntAt(L, 1148), rng.Below(4))
      .Set(IntAt(L, 1149), rng.Below(100000))
      .Fill(BytesAt(L, 1153), rng);
}

}  // namespace

bool WriteUsers(const Installation& at) {
  // The ids are made before any record, as the shuffle needs the full list; ids[i] then goes to
  // record i.
  const std::vector<std::uint32_t> ids = UserIds(at.options.seed, at.options.users);
  std::vector<std::uint8_t> file;
  // The braces make the product a size_t before multiplying.
  file.reserve(std::size_t{kRecUserDataA37.size} * ids.size());
  for (std::uint32_t i = 0; i < ids.size(); ++i)
    BuildUser(AppendRecord(file, kRecUserDataA37.size), at.options.seed, i, ids[i]);
  // With no users this still writes an empty file. The fixed time keeps two runs equal in their
  // file times too.
  return at.tree.File(at.DataFile("users.dat"), file, kInstallTime);
}

}  // namespace tav::sample
