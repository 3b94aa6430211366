// Record layouts of the message and file bases and their per-base files.
//
// "mbases.dat" and "fbases.dat" hold one record per base; each base has its
// own lastread (".jlr", message bases), scan (".scn"), file list (".dir")
// and list index (".dfx", file bases) files, named by the base's FileName.
// The revision suffix of a layout is the last revision that wrote it in
// that form (A37: from 1.10 A11 up to 1.12 A37).
#pragma once

#include "lib/layout.h"

namespace tav::bases {
using namespace layout;

// "fbases.dat" up to 1.12 A37.
inline constexpr auto kRecFileBaseDataA37 = MakeLayout("RecFileBaseDataA37", 495, {
    {0, 2, u16, ""},
    {2, 41, str(40), ""},
    {43, 61, str(60), ""},
    {104, 41, str(40), "FileName"},
    {145, 21, str(20), ""},
    {166, 21, str(20), ""},
    {187, 186, 6 * str(30), ""},
    {373, 81, str(80), "Path"},
    {454, 1, u8, "ScanDefault"},
    {455, 4, u32, ""},
    {459, 4, u32, ""},          // packed DOS date-time
    {463, 1, u8, ""},
    {464, 31, str(30), ""},
});

// "fbases.dat" from 1.12 A39.
inline constexpr auto kRecFileBaseDataA39 = MakeLayout("RecFileBaseDataA39", 640, {
    {0, 2, u16, ""},
    {2, 61, str(60), ""},
    {63, 61, str(60), ""},
    {124, 41, str(40), "FileName"},
    {165, 21, str(20), ""},
    {186, 21, str(20), ""},
    {207, 186, 6 * str(30), ""},
    {393, 31, bytes(31), ""},
    {424, 81, str(80), "Path"},
    {505, 1, u8, "ScanDefault"},
    {506, 4, u32, ""},
    {510, 4, i32, ""},          // Unix seconds
    {514, 1, u8, ""},
    {515, 41, str(40), ""},
    {556, 84, bytes(84), ""},
});

// "mbases.dat" from 1.10 A11 up to 1.12 A37.
inline constexpr auto kRecMsgBaseDataA37 = MakeLayout("RecMsgBaseDataA37", 640, {
    {0, 41, str(40), ""},
    {41, 14, str(13), ""},
    {55, 61, str(60), ""},
    {116, 41, str(40), "FileName"},
    {157, 81, str(80), "Path"},
    {238, 1, u8, ""},
    {239, 3, 3 * u8, ""},
    {242, 31, str(30), ""},
    {273, 31, str(30), ""},
    {304, 31, str(30), ""},
    {335, 31, str(30), ""},
    {366, 31, str(30), ""},
    {397, 31, bytes(31), ""},
    {428, 6, 6 * u8, ""},
    {434, 51, str(50), ""},
    {485, 1, u8, "ScanDefaultA"},
    {486, 1, u8, "ScanDefaultB"},
    {487, 2, u16, ""},
    {489, 2, u16, ""},
    {491, 21, str(20), ""},
    {512, 21, str(20), ""},
    {533, 21, str(20), ""},
    {554, 2, u16, ""},
    {556, 4, u32, ""},
    {560, 4, u32, ""},          // packed DOS date-time
    {564, 41, str(40), ""},
    {605, 4, u32, ""},
    {609, 2, u16, ""},
    {611, 29, bytes(29), ""},
});

// "mbases.dat" from 1.12 A39.
inline constexpr auto kRecMsgBaseDataA39 = MakeLayout("RecMsgBaseDataA39", 768, {
    {0, 2, u16, ""},
    {2, 61, str(60), ""},
    {63, 14, str(13), ""},
    {77, 61, str(60), ""},
    {138, 41, str(40), "FileName"},
    {179, 81, str(80), "Path"},
    {260, 3, 3 * u8, ""},
    {263, 31, str(30), ""},
    {294, 31, str(30), ""},
    {325, 31, str(30), ""},
    {356, 31, str(30), ""},
    {387, 31, str(30), ""},
    {418, 31, bytes(31), ""},
    {449, 6, 6 * u8, ""},
    {455, 51, str(50), ""},
    {506, 1, u8, "ScanDefaultA"},
    {507, 1, u8, "ScanDefaultB"},
    {508, 4, u32, ""},
    {512, 2, u16, ""},
    {514, 21, str(20), ""},
    {535, 21, str(20), ""},
    {556, 21, str(20), ""},
    {577, 4, u32, ""},
    {581, 4, i32, ""},          // Unix seconds
    {585, 41, str(40), ""},
    {626, 4, u32, ""},
    {630, 2, u16, ""},
    {632, 136, bytes(136), ""},
});

// ".jlr": one lastread pointer per user and message base.
inline constexpr auto kRecLastReadData = MakeLayout("RecLastReadData", 16, {
    {0, 4, bytes(4), ""},       // unchanged
    {4, 4, i32, "UserId"},      // 1.10: UserNum, the 1-based record number in "users.dat"
    {8, 8, bytes(8), ""},       // unchanged
});

// ".dir" up to 1.12 A47: one record per listed file.
inline constexpr auto kRecFileListDataA47 = MakeLayout("RecFileListDataA47", 121, {
    {0, 71, str(70), "FileName"},
    {71, 4, u32, ""},
    {75, 4, u32, ""},           // packed DOS date-time
    {79, 31, str(30), ""},
    {110, 1, u8, ""},
    {111, 4, u32, ""},
    {115, 1, u8, ""},
    {116, 4, u32, ""},
    {120, 1, u8, ""},
});

// ".dir" from 1.12 A49.
inline constexpr auto kRecFileListDataA49 = MakeLayout("RecFileListDataA49", 256, {
    {0, 161, str(160), "FileName"},
    {161, 8, u64, ""},
    {169, 8, i64, ""},          // Unix seconds
    {177, 8, i64, "FileDate"},  // the listed file's modification time, Unix seconds
    {185, 8, bytes(8), ""},
    {193, 31, str(30), ""},
    {224, 4, u32, ""},
    {228, 4, u32, ""},
    {232, 8, u64, ""},
    {240, 1, u8, ""},
    {241, 15, bytes(15), ""},
});

// ".dfx": one entry per file-list record, the CRC-64 of its upper-cased name.
inline constexpr auto kRecFileIndexData = MakeLayout("RecFileIndexData", 8, {
    {0, 8, u64, "NameCrc"},
});

// ".scn" of a message base up to 1.12 A19: record N-1 belongs to user record N.
inline constexpr auto kRecScanDataA19Msg = MakeLayout("RecScanDataA19 (message base)", 2, {
    {0, 1, u8, "ScanA"},
    {1, 1, u8, "ScanB"},
});

// ".scn" of a file base up to 1.12 A19: record N-1 belongs to user record N.
inline constexpr auto kRecScanDataA19File = MakeLayout("RecScanDataA19 (file base)", 5, {
    {0, 1, u8, "Scan"},
    {1, 4, u32, "ScanDate"},    // packed DOS date-time
});

// ".scn" of a message base from 1.12 A37: one record per user, in the
// order of "users.dat".
inline constexpr auto kRecScanDataMsg = MakeLayout("RecScanData (message base)", 6, {
    {0, 4, u32, "UserId"},
    {4, 1, u8, "ScanA"},
    {5, 1, u8, "ScanB"},
});

// ".scn" of a file base from 1.12 A37 up to 1.12 A47.
inline constexpr auto kRecScanDataFile = MakeLayout("RecScanData (file base)", 9, {
    {0, 4, u32, "UserId"},
    {4, 1, u8, "Scan"},
    {5, 4, u32, "ScanDate"},    // packed DOS date-time
});

// ".scn" of a file base from 1.12 A49.
inline constexpr auto kRecScanDataFileA49 = MakeLayout("RecScanData (file base, 1.12 A49)", 21, {
    {0, 4, u32, "UserId"},
    {4, 1, u8, "Scan"},
    {5, 8, i64, "ScanDate"},    // Unix seconds
    {13, 8, bytes(8), ""},
});

// The file-base scan record of 1.12 A49 from the one of 1.12 A37.
inline constexpr auto kFileScanToA49 = MakeFieldMap(kRecScanDataFile, kRecScanDataFileA49, {
    Copy(0, 0),          // UserId
    Copy(4, 4),          // Scan
    DosToUnix(5, 5),     // ScanDate
    Zero(13),
});

}  // namespace tav::bases
