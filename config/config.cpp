// The in-place updates of the 5282-byte configuration record: 1.12 A39,
// 1.12 A40, the theme conversion and 1.12 A46.
#include <string>

#include "config/configfile.h"
#include "config/groups.h"
#include "config/layouts.h"
#include "config/steps.h"
#include "lib/console.h"
#include "lib/strings.h"

namespace tav {
namespace {

using namespace config;

constexpr std::string_view kUpdating = "Updating Base configuration to 1.12 : ";
constexpr std::string_view kUpdatingListed = "- Updating Base configuration to 1.12 : ";

Bytes TimeFormatBlock(Bytes rec, std::uint32_t index) {
  return rec.subspan(kTimeFormatBlocks + index * kTimeFormatBlockSize, kTimeFormatBlockSize);
}

template <class Changes>
void ChangeTimeFormatBlocks(Bytes rec, const Changes& changes) {
  for (std::uint32_t i = 0; i < 4; ++i) changes.Apply(TimeFormatBlock(rec, i));
}

void CopyRecord(ConstBytes oldRec, Bytes newRec) { CopyBytes(newRec, 0, oldRec, 0, kConfigSize); }

void BuildA39(ConstBytes oldRec, Bytes rec) {
  CopyRecord(oldRec, rec);
  kConfigA39Changes.Apply(rec);
}

void BuildA40(ConstBytes oldRec, Bytes rec) {
  CopyRecord(oldRec, rec);
  ChangeTimeFormatBlocks(rec, kTimeFormatDefaults);
  kConfigA40Changes.Apply(rec);
}

// The theme directories are named in lower case under SystemPath +
// "themes/"; the configured path and theme name must agree with them.
void BuildThemes(ConstBytes oldRec, Bytes rec) {
  CopyRecord(oldRec, rec);
  ChangeTimeFormatBlocks(rec, kTimeFormatDefaults);
  kConfigThemesChanges.Apply(rec);
  PutStr(rec, kThemePath, 80, Join({GetStr(rec, kSystemPath, 80), "themes", "/"}));
  PutStr(rec, kDefaultTheme, 20, LowerStr(GetStr(rec, kDefaultTheme, 20)));
}

void BuildA46(ConstBytes oldRec, Bytes rec) {
  CopyRecord(oldRec, rec);
  ChangeTimeFormatBlocks(rec, kTimeFormatA46);
}

}  // namespace

bool ConvertConfigA39() {
  return RewriteConfig({kUpdatingListed, "Success", kConfigSize, &BuildA39, Length::CutToRecord});
}

bool ConvertConfigA40() { return RewriteConfig({kUpdating, "Success", kConfigSize, &BuildA40, Length::CutToRecord}); }

bool ConvertConfigThemes() {
  return RewriteConfig({kUpdating, "Success", kConfigSize, &BuildThemes, Length::CutToRecord});
}

void ConvertConfigA46() {
  // The group files move to the 1.12 A46 layout together with the record:
  // when the record could not be written they are left for the next run.
  if (!RewriteConfig({kUpdatingListed, "Done", kConfigSize, &BuildA46, Length::KeepFile})) return;
  console::Label("- Updating group data                 : ");
  const std::string general = RebuildGroupFile("groups_g.dat");
  const std::string files = RebuildGroupFile("groups_f.dat");
  console::Line(!general.empty() ? general : !files.empty() ? files : "Done");
}

}  // namespace tav
