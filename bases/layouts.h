// Record layouts of the message and file bases and their per-base files.
#pragma once

#include "lib/layout.h"

namespace tav::bases {
using namespace layout;

// ".jlr": one lastread pointer per user and message base.
inline constexpr auto kRecLastReadData = MakeLayout("RecLastReadData", 16, {
    {0, 4, u32, "UserId"},      // a user number up to 1.10 A11, the user's UserId after
    {4, 12, bytes(12), ""},     // carried untouched
});

// ".dfx": one entry per file-list record, the CRC-64 of its upper-cased name.
inline constexpr auto kRecFileIndexData = MakeLayout("RecFileIndexData", 8, {
    {0, 8, u64, "NameCrc"},
});

}  // namespace tav::bases
