// Every record conversion that can be called on its own, old record bytes
// in, new record out: the field maps and change tables the subsystems
// declare in their layouts.h, the theme record conversion and the password
// record. The first input byte chooses the conversion, the rest is the old
// record (cut or zero-filled to its size). Each result is compared with the
// reference execution of the same table (reference.h), so a fault in how a
// row is carried out shows, whatever the bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "config/layouts.h"
#include "events/layouts.h"
#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "themes/themes.h"
#include "users/layouts.h"
#include "users/users.h"

namespace tav::fuzz {
namespace {

// A field map: the program's result against the reference, the step's own
// fields (left zero by the map) aside; every string it assigned is clean.
template <std::size_t N>
void CheckMap(const std::string& name, const layout::FieldMap<N>& map, const Record& old) {
  Record got(map.toSize, 0xA5);  // the map must clear what it does not set
  map.Apply(old, got);
  std::vector<layout::Field> byStep;
  const Record want = ref::Expected(map, old, &byStep);
  ExpectRecord(name, want, got, byStep);
  for (const layout::Field& f : byStep)
    for (std::uint32_t i = f.offset; i < f.End(); ++i)
      if (got[i] != 0) Finding(name + ": the step's field at " + std::to_string(f.offset) + " is not left zero");
  for (const layout::ResolvedMove& m : map.moves)
    if (m.op == layout::Op::Str) ExpectCleanString(name, m.to, got);
}

// A change table: only what its rows name changes, as they say.
template <std::size_t N>
void CheckPatch(const std::string& name, const layout::Patch<N>& patch, const Record& old) {
  Record got = old;
  patch.Apply(got);
  Record want = old;
  ref::ApplyChanges(patch, want.data());
  ExpectRecord(name, want, got);
}

const layout::Field* FieldNamed(std::span<const layout::Field> fields, std::string_view name) {
  for (const layout::Field& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

themes::ThemeRecordA19 ConvertTheme(const Record& old) {
  themes::ThemeRecordA19 out;
  out.fill(0xA5);
  themes::ConvertThemeRecord(old, out);
  return out;
}

// The theme record: fields of the same name carry the same bytes (strings
// by value, cut to the new capacity), box style 1 comes from the loose box
// bytes, styles 3 and 4 repeat it, style 2 has its own values, the fixed
// bytes are set, and the dropped old bytes have no influence.
void CheckThemeRecord(const Record& old) {
  using namespace themes;
  const ThemeRecordA19 got = ConvertTheme(old);
  const std::string name = "ConvertThemeRecord";
  for (const layout::Field& to : kRecThemeDataA19.fields) {
    const layout::Field* from = to.name.empty() ? nullptr : FieldNamed(kRecThemeDataA3.fields, to.name);
    if (from == nullptr) continue;
    if (to.type.kind == layout::Kind::Str) {
      const std::string text = ref::Text(old.data() + from->offset, from->type.capacity);
      const std::string kept = text.substr(0, to.type.capacity);
      Expect(ref::Text(got.data() + to.offset, to.type.capacity) == kept, name + ": " + std::string(to.name));
      ExpectCleanString(name, to, Record(got.begin(), got.end()));
    } else {
      Expect(std::equal(got.begin() + to.offset, got.begin() + to.End(), old.begin() + from->offset),
             name + ": " + std::string(to.name) + " is not the old field's bytes");
    }
  }
  const std::array<std::uint8_t, 5> fixed = {0, 93, 9, 91, 9};
  Expect(std::equal(fixed.begin(), fixed.end(), got.begin() + 397), name + ": bytes 397 to 401");
  Expect(std::all_of(got.begin() + 547, got.end(), [](std::uint8_t b) { return b == 0; }), name + ": 547 to 575");
  const std::array<std::uint8_t, 16> box1 = {old[570], 0,        old[571], old[572], old[573], old[574],
                                             old[575], old[576], old[577], 0,        old[578], old[579],
                                             113,      127,      30,       31};
  std::array<std::uint8_t, 16> box2 = box1;
  for (auto [at, value] : std::array<std::pair<int, std::uint8_t>, 12>{
           {{0, 1}, {2, 9}, {3, 1}, {4, 9}, {5, 9}, {8, 11}, {9, 0}, {11, 7}, {12, 7}, {13, 15}, {14, 31}, {15, 27}}})
    box2[static_cast<std::size_t>(at)] = value;
  for (int n = 1; n <= kBoxCount; ++n) {
    const auto& want = n == 2 ? box2 : box1;
    Expect(std::equal(want.begin(), want.end(), got.begin() + BoxOffset(n)), name + ": box style " + std::to_string(n));
  }
  Record changed = old;
  for (auto [first, last] : std::array<std::pair<int, int>, 4>{{{397, 397}, {455, 467}, {481, 558}, {580, 767}}})
    for (int i = first; i <= last; ++i) changed[static_cast<std::size_t>(i)] ^= 0xFF;
  Expect(ConvertTheme(changed) == got, name + ": a dropped old byte reaches the new record");
}

// A kind-0 password record: zero, then the text in upper case from byte 1.
void CheckPasswordRecord(const Record& input) {
  const std::string password(input.begin(), input.end());
  std::array<std::uint8_t, kPasswordRecordSize> got;
  got.fill(0xA5);
  BuildPasswordRecord(password, got);
  std::array<std::uint8_t, kPasswordRecordSize> want{};
  for (std::size_t i = 0; i < password.size() && i < 100; ++i) {
    const char c = password[i];
    want[1 + i] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  Expect(got == want, "BuildPasswordRecord(\"" + Describe(password) + "\")");
}

struct Conversion {
  const char* name;
  std::uint32_t oldSize;
  void (*check)(const Record& old);
};

const Conversion kConversions[] = {
    {"users 1.12 A37 to A39", users::kRecUserDataA37.size, [](const Record& o) { CheckMap("users", users::kUserA37ToA39, o); }},
    {"events 1.12 A37 to A39", events::kRecEventDataA37.size, [](const Record& o) { CheckMap("events", events::kEventA37ToA39, o); }},
    {"servers 1.12 A37 to A39", events::kRecServerDataA37.size, [](const Record& o) { CheckMap("servers", events::kServerA37ToA39, o); }},
    {"configuration to 1.12 A47", config::kConfigSize, [](const Record& o) { CheckMap("configuration A47", config::kConfigToA47, o); }},
    {"groups 1.10 to 1.12 A3", config::kRecGroupData110.size, [](const Record& o) { CheckMap("groups A3", config::kGroup110ToA3, o); }},
    {"groups 1.12 A3 to A46", config::kRecGroupDataA3.size, [](const Record& o) { CheckMap("groups A46", config::kGroupA3ToA46, o); }},
    {"configuration changes of 1.12 A39", config::kConfigSize, [](const Record& o) { CheckPatch("config A39", config::kConfigA39Changes, o); }},
    {"configuration changes of 1.12 A40", config::kConfigSize, [](const Record& o) { CheckPatch("config A40", config::kConfigA40Changes, o); }},
    {"configuration changes of the themes", config::kConfigSize, [](const Record& o) { CheckPatch("config themes", config::kConfigThemesChanges, o); }},
    {"time-format defaults", config::kTimeFormatBlockSize, [](const Record& o) { CheckPatch("time format defaults", config::kTimeFormatDefaults, o); }},
    {"time format of 1.12 A46", config::kTimeFormatBlockSize, [](const Record& o) { CheckPatch("time format A46", config::kTimeFormatA46, o); }},
    {"theme record 1.12 A3 to A19", themes::kRecThemeDataA3.size, &CheckThemeRecord},
    {"password record", 0, &CheckPasswordRecord},
};

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  if (size == 0) return 0;
  const Conversion& c = kConversions[data[0] % std::size(kConversions)];
  Record old(data + 1, data + size);
  // The password text is taken as it comes; a record has its fixed size.
  if (c.oldSize != 0) old.resize(c.oldSize, 0);
  c.check(old);
  return 0;
}
