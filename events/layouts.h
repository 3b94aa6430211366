// Record layouts of "event.dat" and "servers.dat" up to 1.12 A37 and from
// 1.12 A39, and the conversions between them.
//
// Fields whose meaning the updater does not need have no name; the
// conversions move them as bytes.
#pragma once

#include "lib/layout.h"

namespace tav::events {
using namespace layout;

// event.dat up to 1.12 A37.
inline constexpr auto kRecEventDataA37 = MakeLayout("RecEventDataA37", 412, {
    {0, 1, u8, ""},
    {1, 41, str(40), ""},
    {42, 1, u8, ""},
    {43, 2, u16, ""},
    {45, 7, 7 * u8, ""},
    {52, 161, str(160), ""},
    {213, 161, str(160), ""},
    {374, 1, u8, ""},          // not carried over
    {375, 1, u8, ""},
    {376, 4, u32, ""},
    {380, 1, u8, ""},
    {381, 31, bytes(31), ""},  // not carried over
});

// event.dat from 1.12 A39.
inline constexpr auto kRecEventDataA39 = MakeLayout("RecEventDataA39", 640, {
    {0, 4, i32, "EventIndex"},
    {4, 1, u8, ""},
    {5, 1, u8, ""},
    {6, 41, str(40), ""},
    {47, 1, u8, ""},
    {48, 2, u16, ""},
    {50, 7, 7 * u8, ""},
    {57, 161, str(160), ""},
    {218, 161, str(160), ""},
    {379, 161, str(160), ""},
    {540, 1, u8, ""},
    {541, 6, bytes(6), ""},
    {547, 4, u32, ""},
    {551, 1, u8, ""},
    {552, 88, bytes(88), ""},
});

inline constexpr std::uint32_t kEventIndex = kRecEventDataA39["EventIndex"].offset;
static_assert(kEventIndex == 0 && kRecEventDataA39["EventIndex"].size == 4);

inline constexpr auto kEventA37ToA39 = MakeFieldMap(kRecEventDataA37, kRecEventDataA39, {
    SetByStep(0),  // EventIndex: position in the file, from 1
    Copy(4, 0),
    Const(5, 0),
    Str(6, 1),
    Copy(47, 42),
    Copy(48, 43),
    Copy(50, 45),
    Str(57, 52),
    Str(218, 213),
    Str(379, 213),  // the same old text as at 218
    Copy(540, 375),
    Zero(541),
    Copy(547, 376),
    Copy(551, 380),
    Zero(552),
});

// servers.dat up to 1.12 A37.
inline constexpr auto kRecServerDataA37 = MakeLayout("RecServerDataA37", 128, {
    {0, 1, u8, ""},
    {1, 20, str(19), ""},
    {21, 40, str(39), ""},
    {61, 1, u8, ""},
    {62, 4, u32, ""},
    {66, 7, str(6), ""},
    {73, 2, u16, ""},
    {75, 2, u16, ""},
    {77, 1, u8, ""},
    {78, 1, u8, ""},
    {79, 2, u16, ""},
    {81, 1, u8, ""},
    {82, 1, u8, ""},
    {83, 1, u8, ""},
    {84, 2, u16, ""},
    {86, 1, u8, ""},
    {87, 2, u16, ""},
    {89, 1, u8, ""},
    {90, 1, u8, ""},
    {91, 1, u8, ""},
    {92, 1, u8, ""},
    {93, 1, u8, ""},
    {94, 34, bytes(34), ""},  // not carried over
});

// servers.dat from 1.12 A39.
inline constexpr auto kRecServerDataA39 = MakeLayout("RecServerDataA39", 384, {
    {0, 1, u8, ""},
    {1, 20, str(19), ""},
    {21, 40, str(39), ""},
    {61, 1, u8, ""},
    {62, 4, u32, ""},
    {66, 9, str(8), ""},
    {75, 2, u16, ""},
    {77, 2, u16, ""},
    {79, 1, u8, ""},
    {80, 1, u8, ""},
    {81, 2, u16, ""},
    {83, 2, u16, ""},
    {85, 1, u8, ""},
    {86, 1, u8, ""},
    {87, 1, u8, ""},
    {88, 1, u8, ""},
    {89, 1, u8, ""},
    {90, 2, u16, ""},
    {92, 1, u8, ""},
    {93, 1, u8, ""},
    {94, 1, u8, ""},
    {95, 1, u8, ""},
    {96, 81, str(80), "WebRoot"},
    {177, 207, bytes(207), ""},
});

inline constexpr std::uint32_t kWebRoot = kRecServerDataA39["WebRoot"].offset;
inline constexpr std::uint32_t kWebRootCapacity = kRecServerDataA39["WebRoot"].type.capacity;
static_assert(kWebRoot == 96 && kWebRootCapacity == 80);

inline constexpr auto kServerA37ToA39 = MakeFieldMap(kRecServerDataA37, kRecServerDataA39, {
    Copy(0, 0),
    Str(1, 1),
    Str(21, 21),
    Copy(61, 61),
    Copy(62, 62),
    Str(66, 66),
    Copy(75, 73),
    Copy(77, 75),
    Copy(79, 77),
    Copy(80, 78),
    Copy(81, 79),
    Copy(83, 84),
    Copy(85, 86),
    Copy(86, 92),
    Copy(87, 81),
    Copy(88, 82),
    Copy(89, 83),
    Copy(90, 87),
    Copy(92, 89),
    Copy(93, 90),
    Copy(94, 91),
    Copy(95, 93),
    SetByStep(96),  // WebRoot: SystemPath + "webroot/"
    Zero(177),
});

}  // namespace tav::events
