// Record layouts of "tavrin.dat" and of the group files, and the changes
// and conversions made to them on the way from 1.10 to 1.12 A47.
//
// The configuration record is 5282 bytes up to 1.12 A46 (RecConfigData) and
// 8192 bytes from 1.12 A47 (RecConfigDataA47). Rows without a name are
// fields whose meaning the updater does not need; they are carried as they
// are. A few arrays are declared in runs (for instance 26 x u8 as 2 x u8 and
// 24 x u8) because the 1.12 A47 record takes their entries to different
// places, and a field map moves whole rows.
#pragma once

#include "lib/layout.h"

namespace tav::config {
using namespace layout;

inline constexpr std::uint32_t kConfigSize = 5282;
inline constexpr std::uint32_t kConfigA47Size = 8192;
inline constexpr std::uint32_t kTimeFormatBlockSize = 35;

// One of the four time-format blocks (at 2656, 2691, 2726 and 2761).
inline constexpr auto kTimeFormatBlock = MakeLayout("TimeFormatBlock", kTimeFormatBlockSize, {
    {0, 1, u8, ""},
    {1, 1, u8, ""},
    {2, 2, u16, ""},
    {4, 4, u32, ""},
    {8, 1, u8, ""},
    {9, 26, str(25), "TimeFormat"},
});

// "tavrin.dat" up to 1.12 A46.
inline constexpr auto kRecConfigData = MakeLayout("RecConfigData", kConfigSize, {
    {0, 9, str(8), "VersionStamp"},
    {9, 4, u32, ""},
    {13, 4, u32, ""},                 // dropped in 1.12 A47
    {17, 81, str(80), "SystemPath"},
    {98, 81, str(80), "DataPath"},
    {179, 81, str(80), ""},
    {260, 81, str(80), ""},
    {341, 81, str(80), "ThemePath"},
    {422, 81, str(80), ""},
    {503, 81, str(80), ""},
    {584, 81, str(80), ""},
    {665, 81, str(80), ""},
    {746, 81, str(80), ""},
    {827, 81, bytes(81), ""},         // dropped in 1.12 A47
    {908, 81, str(80), ""},
    {989, 31, str(30), ""},
    {1020, 31, str(30), ""},
    {1051, 16, str(15), ""},
    {1067, 16, str(15), ""},
    {1083, 31, str(30), ""},
    {1114, 2, u16, ""},
    {1116, 21, str(20), ""},
    {1137, 21, bytes(21), ""},        // dropped in 1.12 A47
    {1158, 21, str(20), "DefaultTheme"},
    {1179, 7, 7 * u8, ""},
    {1186, 31, str(30), ""},
    {1217, 3, 3 * u8, ""},
    {1220, 2, u16, ""},
    {1222, 2, 2 * u8, ""},
    {1224, 21, str(20), ""},
    {1245, 16, str(15), ""},
    {1261, 124, 4 * str(30), ""},
    {1385, 488, 8 * str(60), ""},
    {1873, 5, 5 * u8, ""},
    {1878, 2, u16, ""},
    {1880, 16, str(15), ""},
    {1896, 1, u8, ""},
    {1897, 4, 2 * u16, ""},
    {1901, 2, 2 * u8, ""},            // 26 x u8 in all, 1901 to 1926
    {1903, 24, 24 * u8, ""},
    {1927, 170, 10 * bytes(17), ""},
    {2097, 5, 5 * u8, ""},
    {2102, 51, str(50), ""},
    {2153, 3, 3 * u8, ""},            // 8 x u8 in all, 2153 to 2160
    {2156, 5, 5 * u8, ""},
    {2161, 93, 3 * str(30), ""},
    {2254, 62, bytes(62), ""},        // dropped in 1.12 A47
    {2316, 240, 30 * bytes(8), ""},
    {2556, 30, 30 * u8, ""},
    {2586, 70, bytes(70), ""},        // dropped in 1.12 A47
    {2656, 140, 4 * bytes(kTimeFormatBlockSize), "TimeFormatBlocks"},
    {2796, 270, 30 * str(8), ""},
    {3066, 780, 30 * str(25), ""},
    {3846, 4, 2 * u16, ""},
    {3850, 5, str(4), ""},
    {3855, 9, str(8), ""},
    {3864, 243, 3 * str(80), ""},
    {4107, 5, 5 * u8, ""},
    {4112, 2, u16, ""},
    {4114, 1, u8, ""},
    {4115, 8, 2 * u32, ""},
    {4123, 6, 6 * u8, ""},
    {4129, 81, str(80), ""},
    {4210, 155, 5 * str(30), ""},
    {4365, 26, str(25), ""},
    {4391, 22, bytes(22), ""},        // dropped in 1.12 A47
    {4413, 1, u8, ""},
    {4414, 22, bytes(22), ""},        // dropped in 1.12 A47
    {4436, 1, u8, ""},                // 3 x u8 in all, 4436 to 4438
    {4437, 1, u8, ""},
    {4438, 1, u8, ""},
    {4439, 31, str(30), ""},
    {4470, 1, u8, ""},
    {4471, 33, bytes(33), ""},        // dropped in 1.12 A47
    {4504, 21, str(20), ""},
    {4525, 1, u8, ""},
    {4526, 31, str(30), ""},
    {4557, 1, u8, ""},
    {4558, 81, str(80), ""},
    {4639, 7, bytes(7), ""},          // dropped in 1.12 A47
    {4646, 81, str(80), ""},
    {4727, 2, 2 * u8, ""},            // 8 x u8 in all, 4727 to 4734
    {4729, 1, u8, ""},
    {4730, 1, u8, ""},
    {4731, 1, u8, ""},
    {4732, 1, u8, ""},
    {4733, 2, 2 * u8, ""},
    {4735, 31, bytes(31), ""},        // dropped in 1.12 A47
    {4766, 1, u8, ""},
    {4767, 61, str(60), ""},
    {4828, 31, str(30), ""},
    {4859, 21, str(20), ""},
    {4880, 2, 2 * u8, ""},            // 3 x u8 in all, 4880 to 4882
    {4882, 1, u8, ""},
    {4883, 6, 6 * u8, ""},
    {4889, 4, u32, ""},
    {4893, 1, u8, ""},                // 5 x u8 in all, 4893 to 4897
    {4894, 1, u8, ""},
    {4895, 1, u8, ""},
    {4896, 1, u8, ""},
    {4897, 1, u8, ""},
    {4898, 2, u16, ""},
    {4900, 382, bytes(382), ""},      // dropped in 1.12 A47
});

inline constexpr std::uint32_t kVersionStamp = kRecConfigData["VersionStamp"].offset;
inline constexpr std::uint32_t kSystemPath = kRecConfigData["SystemPath"].offset;
inline constexpr std::uint32_t kThemePath = kRecConfigData["ThemePath"].offset;
inline constexpr std::uint32_t kDefaultTheme = kRecConfigData["DefaultTheme"].offset;
inline constexpr std::uint32_t kTimeFormatBlocks = kRecConfigData["TimeFormatBlocks"].offset;
static_assert(kVersionStamp == 0 && kSystemPath == 17 && kThemePath == 341 && kDefaultTheme == 1158);
static_assert(kTimeFormatBlocks == 2656 && kRecConfigData["TimeFormatBlocks"].type.count == 4);
static_assert(kRecConfigData["DataPath"].offset == 98);

// Set at stamp "1.12 A37": the fields the new release no longer uses are
// cleared, and the text at 503 gets a second home at 4558.
inline constexpr auto kConfigA39Changes = MakePatch(kRecConfigData, {
    Set(13, 0),
    ZeroRange(1137, 21),
    ZeroRange(2586, 210),  // the 70-byte stretch and the four time-format blocks
    ZeroRange(4391, 22),
    ZeroRange(4414, 22),
    ZeroRange(4471, 33),
    Set(4525, 0),
    StrFrom(4558, 503),
    ZeroRange(4639, 7),
    Set(4727, 1),
    Set(4728, 0),
    ZeroRange(4735, 31),
    ZeroRange(4883, 399),  // to the end of the record
});

// Set at stamp "1.12 A39" (with kTimeFormatDefaults in each block).
inline constexpr auto kConfigA40Changes = MakePatch(kRecConfigData, {
    Set(4124, 50),
    Set(4883, 1),
    Set(4884, 7),
    Set(4885, 0),
    Set(4886, 0),
    Set(4887, 0),
    Set(4888, 0),
    Set(4889, 1000),
});

// Set by the theme conversion (with kTimeFormatDefaults in each block); the
// theme path and the lower-cased theme name are set by the step itself.
inline constexpr auto kConfigThemesChanges = MakePatch(kRecConfigData, {
    Set(4124, 50),
});

// The values every time-format block gets at 1.12 A40 and again from the
// theme conversion.
inline constexpr auto kTimeFormatDefaults = MakePatch(kTimeFormatBlock, {
    Set(0, 0),
    Set(1, 0),
    Set(2, 9),
    Set(4, 1000),
    Set(8, 1),
    SetText(9, "YYYY.MM.DD HH:II:SS"),
});

// At stamp "1.12 A44" only the first byte of each block changes.
inline constexpr auto kTimeFormatA46 = MakePatch(kTimeFormatBlock, {
    Set(0, 1),
});

// "tavrin.dat" from 1.12 A47. The four arrays that grew from 30 to 50
// entries are declared as their first 30 entries and the 20 new ones.
inline constexpr auto kRecConfigDataA47 = MakeLayout("RecConfigDataA47", kConfigA47Size, {
    {0, 9, str(8), "VersionStamp"},
    {9, 4, u32, ""},
    {13, 4, bytes(4), ""},
    {17, 81, str(80), "SystemPath"},
    {98, 81, str(80), "DataPath"},
    {179, 81, str(80), ""},
    {260, 81, str(80), ""},
    {341, 81, str(80), "ThemePath"},
    {422, 81, str(80), ""},
    {503, 81, str(80), ""},
    {584, 81, str(80), ""},
    {665, 81, str(80), ""},
    {746, 81, str(80), ""},
    {827, 81, str(80), ""},
    {908, 81, str(80), "AttachPath"},
    {989, 31, str(30), ""},
    {1020, 31, str(30), ""},
    {1051, 31, str(30), ""},
    {1082, 26, str(25), ""},
    {1108, 26, str(25), ""},
    {1134, 31, str(30), ""},
    {1165, 2, u16, ""},
    {1167, 21, str(20), ""},
    {1188, 21, str(20), "DefaultTheme"},
    {1209, 7, 7 * u8, ""},
    {1216, 31, str(30), ""},
    {1247, 1, u8, ""},
    {1248, 1, u8, ""},
    {1249, 21, str(20), ""},
    {1270, 3, 3 * u8, ""},
    {1273, 2, u16, ""},
    {1275, 2, 2 * u8, ""},
    {1277, 21, str(20), ""},
    {1298, 26, str(25), ""},
    {1324, 124, 4 * str(30), ""},
    {1448, 1, u8, ""},
    {1449, 1, u8, ""},
    {1450, 1, u8, ""},
    {1451, 1, u8, ""},
    {1452, 488, 8 * str(60), ""},
    {1940, 5, 5 * u8, ""},
    {1945, 2, u16, ""},
    {1947, 26, str(25), ""},
    {1973, 1, u8, ""},
    {1974, 4, 2 * u16, ""},
    {1978, 2, 2 * u8, ""},
    {1980, 1, u8, ""},
    {1981, 2, u16, ""},
    {1983, 24, 24 * u8, ""},
    {2007, 1, u8, ""},
    {2008, 1, u8, ""},
    {2009, 170, 10 * bytes(17), ""},
    {2179, 5, 5 * u8, ""},
    {2184, 51, str(50), ""},
    {2235, 3, 3 * u8, ""},
    {2238, 1, u8, ""},
    {2239, 5, 5 * u8, ""},
    {2244, 93, 3 * str(30), ""},
    {2337, 31, str(30), ""},
    {2368, 1, u8, ""},
    {2369, 2, 2 * u8, ""},
    {2371, 1, u8, ""},
    {2372, 1, u8, ""},
    {2373, 240, 30 * bytes(8), ""},   // 50 x byte[8] in all
    {2613, 160, 20 * bytes(8), ""},
    {2773, 30, 30 * u8, ""},          // 50 x u8 in all
    {2803, 20, 20 * u8, ""},
    {2823, 270, 30 * str(8), ""},     // 50 x str[8] in all
    {3093, 180, 20 * str(8), ""},
    {3273, 780, 30 * str(25), ""},    // 50 x str[25] in all
    {4053, 520, 20 * str(25), ""},
    {4573, 140, 4 * bytes(kTimeFormatBlockSize), "TimeFormatBlocks"},
    {4713, 4, 2 * u16, ""},
    {4717, 5, str(4), ""},
    {4722, 9, str(8), ""},
    {4731, 243, 3 * str(80), ""},
    {4974, 81, str(80), ""},
    {5055, 81, str(80), ""},
    {5136, 5, 5 * u8, ""},
    {5141, 2, u16, ""},
    {5143, 1, u8, ""},
    {5144, 8, 2 * u32, ""},
    {5152, 6, 6 * u8, ""},
    {5158, 81, str(80), ""},
    {5239, 155, 5 * str(30), ""},
    {5394, 31, str(30), ""},
    {5425, 2, 2 * u8, ""},
    {5427, 61, str(60), ""},
    {5488, 1, u8, ""},
    {5489, 1, u8, ""},
    {5490, 1, u8, ""},
    {5491, 1, u8, ""},
    {5492, 1, u8, ""},
    {5493, 61, str(60), ""},
    {5554, 61, str(60), ""},
    {5615, 129, str(128), ""},
    {5744, 2, 2 * u8, ""},
    {5746, 6, 6 * u8, ""},
    {5752, 4, u32, ""},
    {5756, 2436, bytes(2436), ""},
});

inline constexpr std::uint32_t kAttachPathA47 = kRecConfigDataA47["AttachPath"].offset;
inline constexpr std::uint32_t kSystemPathA47 = kRecConfigDataA47["SystemPath"].offset;
static_assert(kAttachPathA47 == 908 && kSystemPathA47 == 17);
static_assert(kRecConfigDataA47["TimeFormatBlocks"].offset == 4573);

// 1.12 A46 to 1.12 A47, one row per new field: Copy(new, old) and so on.
inline constexpr auto kConfigToA47 = MakeFieldMap(kRecConfigData, kRecConfigDataA47, {
    Str(0, 0),
    Copy(9, 9),
    Zero(13),             // the old field at 13 is dropped
    Str(17, 17),
    Str(98, 98),
    Str(179, 179),
    Str(260, 260),
    Str(341, 341),
    Str(422, 746),
    Str(503, 422),
    Str(584, 584),
    Str(665, 665),
    Str(746, 4646),
    Str(827, 908),
    SetByStep(908),       // AttachPath: the new SystemPath + "attach/"
    Str(989, 989),
    Zero(1020),           // empty text; the old text at 1020 moves to 1051
    Str(1051, 1020),
    Str(1082, 1051),
    Str(1108, 1067),
    Str(1134, 1083),
    Copy(1165, 1114),
    Str(1167, 1116),
    Str(1188, 1158),
    Copy(1209, 1179),
    Str(1216, 1186),
    Copy(1247, 4732),
    Copy(1248, 4731),
    Str(1249, 4504),
    Copy(1270, 1217),
    Copy(1273, 1220),
    Copy(1275, 1222),
    Str(1277, 1224),
    Str(1298, 1245),
    Str(1324, 1261),
    Copy(1448, 4437),
    Copy(1449, 4730),
    Copy(1450, 4438),
    Copy(1451, 4894),
    Str(1452, 1385),
    Copy(1940, 1873),
    Copy(1945, 1878),
    Str(1947, 1880),
    Copy(1973, 1896),
    Copy(1974, 1897),
    Copy(1978, 1901),
    Copy(1980, 4897),
    Copy(1981, 4898),
    Copy(1983, 1903),
    Copy(2007, 4729),
    Copy(2008, 4525),
    Copy(2009, 1927),
    Copy(2179, 2097),
    Str(2184, 2102),
    Copy(2235, 2153),
    Copy(2238, 4766),
    Copy(2239, 2156),
    Str(2244, 2161),
    Str(2337, 4526),
    Copy(2368, 4470),
    Copy(2369, 4733),
    Copy(2371, 4557),
    Copy(2372, 4895),
    Copy(2373, 2316),
    Zero(2613),           // entries 31 to 50
    Copy(2773, 2556),
    Zero(2803),           // entries 31 to 50
    Str(2823, 2796),
    Zero(3093),           // entries 31 to 50
    Str(3273, 3066),
    Zero(4053),           // entries 31 to 50
    Copy(4573, 2656),     // the four time-format blocks, whole
    Copy(4713, 3846),
    Str(4717, 3850),
    Str(4722, 3855),
    Str(4731, 3864),
    Str(4974, 503),
    Str(5055, 4558),
    Copy(5136, 4107),
    Copy(5141, 4112),
    Copy(5143, 4114),
    Copy(5144, 4115),
    Copy(5152, 4123),
    Str(5158, 4129),
    Str(5239, 4210),
    Str(5394, 4439),
    Copy(5425, 4727),
    Str(5427, 4365),
    Copy(5488, 4436),
    Copy(5489, 4413),
    Copy(5490, 4896),
    Copy(5491, 4882),
    Copy(5492, 4893),
    Str(5493, 4767),
    Str(5554, 4828),
    Str(5615, 4859),
    Copy(5744, 4880),
    Copy(5746, 4883),
    Copy(5752, 4889),
    Zero(5756),           // to the end of the record
});

// ---- group files ("groups_g.dat", "groups_f.dat") --------------------------

// Up to 1.10 A11.
inline constexpr auto kRecGroupData110 = MakeLayout("RecGroupData110", 63, {
    {0, 31, str(30), ""},   // first text
    {31, 31, str(30), ""},  // second text
    {62, 1, u8, ""},        // flag byte: 0 off, anything else on
});

// 1.12 A3 to 1.12 A44.
inline constexpr auto kRecGroupDataA3 = MakeLayout("RecGroupDataA3", 67, {
    {0, 4, i32, "GroupNum"},
    {4, 31, str(30), ""},
    {35, 31, str(30), ""},
    {66, 1, u8, ""},        // flag byte
});

// From 1.12 A46.
inline constexpr auto kRecGroupDataA46 = MakeLayout("RecGroupDataA46", 206, {
    {0, 4, i32, "GroupNum"},
    {4, 81, str(80), ""},
    {85, 82, bytes(82), ""},
    {167, 31, str(30), ""},
    {198, 4, u32, "GroupFlags"},
    {202, 4, bytes(4), ""},
});

inline constexpr std::uint32_t kGroupNum = kRecGroupDataA3["GroupNum"].offset;
inline constexpr std::uint32_t kGroupFlags = kRecGroupDataA46["GroupFlags"].offset;
inline constexpr std::uint32_t kGroupFlagByteA3 = 66;
static_assert(kGroupNum == 0 && kRecGroupDataA46["GroupNum"].offset == 0 && kGroupFlags == 198);

// 1.10 A11 to 1.12 A3: the groups are numbered as they are read.
inline constexpr auto kGroup110ToA3 = MakeFieldMap(kRecGroupData110, kRecGroupDataA3, {
    SetByStep(0),  // GroupNum: position in the file, from 1
    Str(4, 0),
    Str(35, 31),
    Copy(66, 62),
});

// 1.12 A44 to 1.12 A46.
inline constexpr auto kGroupA3ToA46 = MakeFieldMap(kRecGroupDataA3, kRecGroupDataA46, {
    Copy(0, 0),
    Str(4, 4),
    Zero(85),
    Str(167, 35),
    SetByStep(198),  // GroupFlags: bit 0 from the flag byte
    Zero(202),
});

}  // namespace tav::config
