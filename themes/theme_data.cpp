// Theme definitions to 1.12 A19: "theme.dat" rewritten from 768-byte to
// 576-byte records, one for one, in file order.
//
// The new records are written to "theme.new", which replaces "theme.dat"
// only when every record was read and written: the stamp that follows this
// step tells the theme directory step to read 576-byte records, so a
// "theme.dat" left in the old layout, or cut short, must never sit under
// the new stamp. Any such failure keeps "theme.dat" as it was and ends the
// program before the stamp moves.
#include <array>

#include "lib/console.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "themes/steps.h"
#include "themes/themes.h"

namespace tav {
namespace themes {
namespace {

constexpr auto kThemeA3ToA19 = MakeFieldMap(kRecThemeDataA3, kRecThemeDataA19, {
    Copy(0, 0),        // Flags
    Str(4, 4),         // FileName
    Str(25, 25),       // Name
    Str(66, 66),       // TextPath
    Str(147, 147),     // MenuPath
    Str(228, 228),     // ScriptPath
    Str(309, 309),
    Copy(390, 390),
    Copy(393, 393),    // TextColor
    Copy(394, 394),    // FillColor
    Copy(395, 395),    // FillChar
    Copy(396, 396),    // PassChar
    Const(397, 0),
    Const(398, 93),    // "]"
    Const(399, 9),
    Const(400, 91),    // "["
    Const(401, 9),
    Copy(402, 398),    // FileTagChar
    Copy(403, 399),
    Copy(405, 401),    // NewMsgChar
    Copy(406, 402),    // NewVoteChar
    Copy(407, 403),    // Bar_Voting
    Copy(420, 416),    // Bar_File
    Copy(433, 429),    // Bar_Msg
    Copy(446, 442),    // Bar_Gallery
    Copy(459, 468),    // Bar_Viewer
    Copy(472, 559),    // Colors
    Copy(482, 569),
    SetByStep(483),    // Box[1..4]: kBox1FromA3, copied, then kBox2Style
    Zero(547),
});

// Box style 1 from the loose box bytes of the old record, completed with
// fixed bar attributes.
constexpr auto kBox1FromA3 = MakeFieldMap(kRecThemeDataA3, kRecBoxData, {
    Copy(0, 570),      // Frame
    Zero(1),
    Copy(2, 571),      // Attr1
    Copy(3, 572),      // Attr2
    Copy(4, 573),      // Attr3
    Copy(5, 574),      // Attr4
    Copy(6, 575),      // Shadow
    Copy(7, 576),      // ShadowAttr
    Copy(8, 577),      // HeaderAttr
    Const(9, 0),       // HeaderType
    Copy(10, 578),     // OKAttr
    Copy(11, 579),     // TextAttr
    Const(12, 113),    // BarLow
    Const(13, 127),    // BarLowKey
    Const(14, 30),     // BarHigh
    Const(15, 31),     // BarHighKey
});

// Box style 2 starts as a copy of style 1; these are its own values.
// Byte 1, Shadow, ShadowAttr and OKAttr stay as copied.
constexpr auto kBox2Style = MakePatch(kRecBoxData, {
    Set(0, 1),         // Frame
    Set(2, 9),         // Attr1
    Set(3, 1),         // Attr2
    Set(4, 9),         // Attr3
    Set(5, 9),         // Attr4
    Set(8, 11),        // HeaderAttr
    Set(9, 0),         // HeaderType
    Set(11, 7),        // TextAttr
    Set(12, 7),        // BarLow
    Set(13, 15),       // BarLowKey
    Set(14, 31),       // BarHigh
    Set(15, 27),       // BarHighKey
});

// Reads every whole record of `in` and appends its conversion to `out`; the
// status-line text of the first failure, or nullptr.
const char* ConvertRecords(RecordFile& in, RecordFile& out) {
  ThemeRecordA3 oldRecord{};
  ThemeRecordA19 newRecord{};
  const std::int64_t count = in.Size();  // a trailing partial record is not converted
  for (std::int64_t i = 0; i < count; ++i) {
    if (in.ReadRecord(oldRecord.data()) != kOk) return "Unable to read theme.dat";
    ConvertThemeRecord(oldRecord, newRecord);
    if (out.WriteRecord(newRecord.data()) != kOk) return "Unable to write theme.new";
  }
  return nullptr;
}

}  // namespace

IoCode OpenForReading(RecordFile& file, std::uint32_t recordSize) {
  const std::uint8_t saved = DefaultOpenMode;
  DefaultOpenMode = 0;
  const IoCode c = file.Open(recordSize);
  DefaultOpenMode = saved;
  return c;
}

void ConvertThemeRecord(ConstBytes oldRecord, Bytes newRecord) {
  kThemeA3ToA19.Apply(oldRecord, newRecord);
  kBox1FromA3.Apply(oldRecord, newRecord.subspan(BoxOffset(1), kBoxSize));
  for (int n = 2; n <= kBoxCount; ++n) CopyBytes(newRecord, BoxOffset(n), newRecord, BoxOffset(1), kBoxSize);
  kBox2Style.Apply(newRecord.subspan(BoxOffset(2), kBoxSize));
}

}  // namespace themes

ProgramEnd ConvertThemeData() {
  using namespace themes;
  console::Label("Updating Theme definitions: 1.10 -> 1.12 : ");
  const std::string oldName = DataFile("theme.dat");
  const std::string newName = DataFile("theme.new");

  RecordFile in(oldName);
  if (OpenForReading(in, kRecThemeDataA3.size) != kOk) {
    console::Line("Unable to open theme.dat");
    return 0;
  }
  RecordFile out(newName);
  if (out.Create(kRecThemeDataA19.size, oldName) != kOk) {
    console::Line("Unable to create theme.new");
    return 1;
  }
  const char* failure = ConvertRecords(in, out);
  in.Close();
  if (out.Close() != kOk && failure == nullptr) failure = "Unable to write theme.new";
  if (failure != nullptr) {
    EraseFile(newName);
    console::Line(failure);
    return 1;
  }
  // From here on the new file is complete; the system goes on whatever the
  // erase and the rename report, as it always has.
  EraseFile(oldName);
  RenameFile(newName, oldName);
  console::Line("DONE");
  return std::nullopt;
}

}  // namespace tav
