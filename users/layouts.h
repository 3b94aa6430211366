// Record layouts of "users.dat": the user record up to 1.12 A37 and from
// 1.12 A39 (kept for 1.12 A40), the password record inside it, and the
// conversion between the two user layouts.
//
// Rows without a name are fields whose meaning the updater does not need;
// they are moved as bytes.
#pragma once

#include "lib/layout.h"

namespace tav::users {
using namespace layout;

inline constexpr std::uint32_t kUserSize = 1536;
inline constexpr std::uint32_t kPasswordSize = 101;

// users.dat up to 1.12 A37.
inline constexpr auto kRecUserDataA37 = MakeLayout("RecUserDataA37", kUserSize, {
    {0, 4, u32, "UserId"},
    {4, 4, u32, ""},
    {8, 31, str(30), ""},
    {39, 31, str(30), ""},
    {70, 16, str(15), "PlainPassword"},
    {86, 31, str(30), ""},
    {117, 26, str(25), ""},
    {143, 10, str(9), ""},
    {153, 16, str(15), ""},
    {169, 16, str(15), ""},
    {185, 4, u32, ""},
    {189, 1, u8, ""},
    {190, 61, str(60), ""},
    {251, 610, 10 * str(60), ""},
    {861, 31, str(30), ""},
    {892, 21, str(20), ""},
    {913, 8, 2 * u32, ""},
    {921, 2, u16, ""},
    {923, 9, str(8), ""},     // a date as MM/DD/YY text
    {932, 1, u8, ""},
    {933, 9, str(8), ""},     // a date as MM/DD/YY text
    {942, 21, str(20), ""},
    {963, 5, str(4), ""},
    {968, 4, 4 * u8, ""},
    {972, 21, str(20), ""},
    {993, 51, str(50), ""},
    {1044, 4, u32, ""},       // packed DOS date-time
    {1048, 4, u32, ""},       // packed DOS date-time
    {1052, 4, u32, ""},
    {1056, 6, 3 * u16, ""},
    {1062, 24, 6 * u32, ""},
    {1086, 2, u16, ""},
    {1088, 2, bytes(2), ""},  // dropped in 1.12 A39
    {1090, 2, u16, ""},
    {1092, 8, bytes(8), ""},  // dropped in 1.12 A39
    {1100, 8, 4 * u16, ""},
    {1108, 20, bytes(20), ""},
    {1128, 3, 3 * u8, ""},
    {1131, 4, u32, ""},
    {1135, 7, 7 * u8, ""},
    {1142, 4, bytes(4), ""},  // dropped in 1.12 A39
    {1146, 1, u8, ""},
    {1147, 1, bytes(1), ""},  // dropped in 1.12 A39
    {1148, 1, u8, ""},
    {1149, 4, u32, ""},
    {1153, 383, bytes(383), ""},  // dropped in 1.12 A39
});

// users.dat from 1.12 A39.
inline constexpr auto kRecUserDataA39 = MakeLayout("RecUserDataA39", kUserSize, {
    {0, 4, u32, "UserId"},
    {4, 4, u32, ""},
    {8, 101, bytes(kPasswordSize), "PasswordRec"},
    {109, 31, str(30), ""},
    {140, 31, str(30), ""},
    {171, 31, str(30), ""},
    {202, 26, str(25), ""},
    {228, 10, str(9), ""},
    {238, 16, str(15), ""},
    {254, 16, str(15), ""},
    {270, 4, u32, ""},
    {274, 1, u8, ""},
    {275, 61, str(60), ""},
    {336, 610, 10 * str(60), ""},
    {946, 31, str(30), ""},
    {977, 21, str(20), ""},
    {998, 8, 2 * u32, ""},
    {1006, 2, u16, ""},
    {1008, 4, i32, ""},       // Julian day number
    {1012, 1, u8, ""},
    {1013, 4, i32, ""},       // Julian day number
    {1017, 21, str(20), ""},
    {1038, 5, str(4), ""},
    {1043, 4, 4 * u8, ""},
    {1047, 46, str(45), ""},
    {1093, 81, str(80), ""},
    {1174, 61, bytes(61), ""},
    {1235, 4, u32, ""},       // second count
    {1239, 4, u32, ""},       // second count
    {1243, 4, u32, ""},
    {1247, 6, 3 * u16, ""},
    {1253, 24, 6 * u32, ""},
    {1277, 2, u16, ""},
    {1279, 2, u16, ""},
    {1281, 8, 4 * u16, ""},
    {1289, 20, bytes(20), ""},
    {1309, 79, bytes(79), ""},
    {1388, 3, 3 * u8, ""},
    {1391, 4, u32, ""},
    {1395, 7, 7 * u8, ""},
    {1402, 1, u8, ""},
    {1403, 1, u8, ""},
    {1404, 4, u32, ""},
    {1408, 4, u32, ""},
    {1412, 16, str(15), "PlainPassword"},  // pending until 1.12 A40
    {1428, 108, bytes(108), ""},
});

// The password record at offset 8 of the 1.12 A39 user record. Kind 0 holds
// the upper-cased text, kind 1 the text as typed (both from byte 1 on,
// without a length byte, zero-filled), kind 2 a derived key.
inline constexpr auto kRecPasswordData = MakeLayout("RecPasswordData", kPasswordSize, {
    {0, 1, u8, "Kind"},
    {1, 100, bytes(100), "Text"},
});

inline constexpr std::uint32_t kUserId = kRecUserDataA37["UserId"].offset;
inline constexpr std::uint32_t kPlainPasswordA37 = kRecUserDataA37["PlainPassword"].offset;
inline constexpr std::uint32_t kPasswordRec = kRecUserDataA39["PasswordRec"].offset;
inline constexpr std::uint32_t kPlainPassword = kRecUserDataA39["PlainPassword"].offset;
inline constexpr std::uint32_t kPlainPasswordSize = kRecUserDataA39["PlainPassword"].size;
inline constexpr std::uint32_t kPasswordText = kRecPasswordData["Text"].offset;
inline constexpr std::uint32_t kPasswordTextSize = kRecPasswordData["Text"].size;
static_assert(kUserId == 0 && kRecUserDataA39["UserId"].offset == 0);
static_assert(kPlainPasswordA37 == 70 && kPasswordRec == 8 && kPlainPassword == 1412 && kPlainPasswordSize == 16);
static_assert(kPasswordText == 1 && kPasswordTextSize == 100);

// The two date texts, converted by the step (0 for a text that is no date).
inline constexpr std::uint32_t kDateA37[2] = {923, 933};
inline constexpr std::uint32_t kJulianDayA39[2] = {1008, 1013};

// 1.12 A37 to 1.12 A39, one row per new field: Copy(new, old) and so on.
inline constexpr auto kUserA37ToA39 = MakeFieldMap(kRecUserDataA37, kRecUserDataA39, {
    Copy(0, 0),
    Copy(4, 4),
    SetByStep(8),         // PasswordRec: kind 0 with the text of A37 70
    Str(109, 8),
    Str(140, 39),
    Str(171, 86),
    Str(202, 117),
    Str(228, 143),
    Str(238, 153),
    Str(254, 169),
    Copy(270, 185),
    Copy(274, 189),
    Str(275, 190),
    Str(336, 251),
    Str(946, 861),
    Str(977, 892),
    Copy(998, 913),
    Copy(1006, 921),
    SetByStep(1008),      // Julian day of the text at A37 923
    Copy(1012, 932),
    SetByStep(1013),      // Julian day of the text at A37 933
    Str(1017, 942),
    Str(1038, 963),
    Copy(1043, 968),
    Str(1047, 972),
    Str(1093, 993),
    Zero(1174),
    DosToUnix(1235, 1044),
    DosToUnix(1239, 1048),
    Copy(1243, 1052),
    Copy(1247, 1056),
    Copy(1253, 1062),
    Copy(1277, 1086),
    Copy(1279, 1090),
    Copy(1281, 1100),
    Copy(1289, 1108),
    Zero(1309),
    Copy(1388, 1128),
    Copy(1391, 1131),
    Copy(1395, 1135),
    Copy(1402, 1146),
    Copy(1403, 1148),
    Copy(1404, 1149),
    Const(1408, 0),
    Str(1412, 70),
    Zero(1428),
});

}  // namespace tav::users
