// Record layouts of the message and file bases and their per-base files.
#pragma once

#include "lib/layout.h"

namespace tav::bases {
using namespace layout;

// ".jlr": one lastread pointer per user and message base.
inline constexpr auto kRecLastReadData = MakeLayout("RecLastReadData", 16, {
    {0, 4, bytes(4), ""},       // unchanged
    {4, 4, i32, "UserId"},      // 1.10: UserNum, the 1-based record number in "users.dat"
    {8, 8, bytes(8), ""},       // unchanged
});

// ".dfx": one entry per file-list record, the CRC-64 of its upper-cased name.
inline constexpr auto kRecFileIndexData = MakeLayout("RecFileIndexData", 8, {
    {0, 8, u64, "NameCrc"},
});

}  // namespace tav::bases
