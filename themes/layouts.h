// Record layouts of the theme definitions in "theme.dat" and the in-memory
// prompt set.
//
// A theme record names the theme, the three directories of its display
// files, menus and scripts, its input settings, ten custom colours, the
// percentage bars and (from 1.12 A19 on) four box styles. Rows without a
// name carry bytes this system does not interpret; they are moved as the
// conversion says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/layout.h"

namespace tav::themes {
using namespace layout;

// A percentage bar definition; the same layout in both theme records.
inline constexpr auto kRecBarData = MakeLayout("RecBarData", 13, {
    {0, 1, u8, "Size"},
    {1, 1, u8, "LowChar"},
    {2, 1, u8, "LowAttr"},
    {3, 1, u8, "HighChar"},
    {4, 1, u8, "HighAttr"},
    {5, 1, u8, "Format"},
    {6, 1, u8, "Y"},
    {7, 1, bool8, "Active"},
    {8, 1, u8, "X"},
    {9, 4, bytes(4), ""},
});

// A box style.
inline constexpr auto kRecBoxData = MakeLayout("RecBoxData", 16, {
    {0, 1, u8, "Frame"},
    {1, 1, u8, ""},
    {2, 1, u8, "Attr1"},
    {3, 1, u8, "Attr2"},
    {4, 1, u8, "Attr3"},
    {5, 1, u8, "Attr4"},
    {6, 1, bool8, "Shadow"},
    {7, 1, u8, "ShadowAttr"},
    {8, 1, u8, "HeaderAttr"},
    {9, 1, u8, "HeaderType"},
    {10, 1, u8, "OKAttr"},
    {11, 1, u8, "TextAttr"},
    {12, 1, u8, "BarLow"},
    {13, 1, u8, "BarLowKey"},
    {14, 1, u8, "BarHigh"},
    {15, 1, u8, "BarHighKey"},
});

inline constexpr std::uint32_t kBarSize = kRecBarData.size;
inline constexpr std::uint32_t kBoxSize = kRecBoxData.size;

// "theme.dat" up to 1.12 A3. The single box style of this layout is spread
// over ten loose bytes (570..579) that become box style 1.
inline constexpr auto kRecThemeDataA3 = MakeLayout("RecThemeDataA3", 768, {
    {0, 4, u32, "Flags"},
    {4, 21, str(20), "FileName"},
    {25, 41, str(40), "Name"},
    {66, 81, str(80), "TextPath"},
    {147, 81, str(80), "MenuPath"},
    {228, 81, str(80), "ScriptPath"},
    {309, 81, str(80), ""},
    {390, 3, bytes(3), ""},
    {393, 1, u8, "TextColor"},
    {394, 1, u8, "FillColor"},
    {395, 1, u8, "FillChar"},
    {396, 1, u8, "PassChar"},
    {397, 1, u8, ""},                  // dropped
    {398, 1, u8, "FileTagChar"},
    {399, 2, bytes(2), ""},
    {401, 1, u8, "NewMsgChar"},
    {402, 1, u8, "NewVoteChar"},
    {403, 13, bytes(kBarSize), "Bar_Voting"},
    {416, 13, bytes(kBarSize), "Bar_File"},
    {429, 13, bytes(kBarSize), "Bar_Msg"},
    {442, 13, bytes(kBarSize), "Bar_Gallery"},
    {455, 13, bytes(13), ""},          // dropped
    {468, 13, bytes(kBarSize), "Bar_Viewer"},
    {481, 78, bytes(78), ""},          // dropped
    {559, 10, 10 * u8, "Colors"},
    {569, 1, u8, ""},
    {570, 1, u8, "Frame"},
    {571, 1, u8, "Attr1"},
    {572, 1, u8, "Attr2"},
    {573, 1, u8, "Attr3"},
    {574, 1, u8, "Attr4"},
    {575, 1, bool8, "Shadow"},
    {576, 1, u8, "ShadowAttr"},
    {577, 1, u8, "HeaderAttr"},
    {578, 1, u8, "OKAttr"},
    {579, 1, u8, "TextAttr"},
    {580, 188, bytes(188), ""},        // dropped
});

// "theme.dat" from 1.12 A19 on: the record the theme directory conversion
// and the theme.ini writer read.
inline constexpr auto kRecThemeDataA19 = MakeLayout("RecThemeDataA19", 576, {
    {0, 4, u32, "Flags"},              // bit 0 ASCII, 1 ANSI, 2 LightBarYN, 3 Default
    {4, 21, str(20), "FileName"},      // prompt file base name; lower-cased, the theme directory
    {25, 41, str(40), "Name"},
    {66, 81, str(80), "TextPath"},
    {147, 81, str(80), "MenuPath"},
    {228, 81, str(80), "ScriptPath"},
    {309, 81, str(80), ""},
    {390, 3, bytes(3), ""},
    {393, 1, u8, "TextColor"},
    {394, 1, u8, "FillColor"},
    {395, 1, u8, "FillChar"},
    {396, 1, u8, "PassChar"},
    {397, 1, u8, ""},
    {398, 1, u8, ""},
    {399, 1, u8, ""},
    {400, 1, u8, ""},
    {401, 1, u8, ""},
    {402, 1, u8, "FileTagChar"},
    {403, 2, bytes(2), ""},
    {405, 1, u8, "NewMsgChar"},
    {406, 1, u8, "NewVoteChar"},
    {407, 13, bytes(kBarSize), "Bar_Voting"},
    {420, 13, bytes(kBarSize), "Bar_File"},
    {433, 13, bytes(kBarSize), "Bar_Msg"},
    {446, 13, bytes(kBarSize), "Bar_Gallery"},
    {459, 13, bytes(kBarSize), "Bar_Viewer"},
    {472, 10, 10 * u8, "Colors"},      // custom colours T0..T9
    {482, 1, u8, ""},
    {483, 64, 4 * bytes(kBoxSize), "Box"},  // box styles 1 to 4
    {547, 29, bytes(29), ""},
});

inline constexpr std::uint32_t kFlagAscii = 1u << 0;
inline constexpr std::uint32_t kFlagAnsi = 1u << 1;
inline constexpr std::uint32_t kFlagLightBar = 1u << 2;
inline constexpr std::uint32_t kFlagDefault = 1u << 3;
inline constexpr int kBoxCount = 4;

using ThemeRecordA3 = std::array<std::uint8_t, kRecThemeDataA3.size>;
using ThemeRecordA19 = std::array<std::uint8_t, kRecThemeDataA19.size>;

// Offset of box style `n` (1 to 4) in a 1.12 A19 record.
constexpr std::uint32_t BoxOffset(int n) {
  return kRecThemeDataA19["Box"].offset + static_cast<std::uint32_t>(n - 1) * kBoxSize;
}

static_assert(kRecThemeDataA19["Box"].offset == 483 && kRecThemeDataA19["Box"].size == kBoxCount * kBoxSize);
static_assert(BoxOffset(kBoxCount) + kBoxSize == 547);
static_assert(kRecThemeDataA19["Bar_Voting"].size == kBarSize && kRecThemeDataA3["Bar_Viewer"].size == kBarSize);
static_assert(kRecThemeDataA19["Colors"].offset == 472 && kRecThemeDataA19["Colors"].size == 10);

// The prompt numbers a prompt file can hold: 0 to 554.
inline constexpr std::size_t kPromptCount = 555;

// One prompt set, in memory only: the whole line of each prompt as read
// (number included, line end excluded), empty where the file has none.
using RecPromptData = std::array<std::string, kPromptCount>;

}  // namespace tav::themes
