// Whole-file operations: copy (optionally keeping the modification time),
// rename over an existing file with a copy fallback, erase, and the
// existence test. None of them writes to the console.
#pragma once

#include <cstdint>
#include <string>

#include "lib/recfile.h"

namespace tav {

// Copies `from` to `to` in 32768-byte transfers. The source is opened for
// reading and writing (mode 66, which stays set). With `keepTime` the
// destination gets the source's modification time as a packed local DOS
// date-time (even seconds). A file is never copied onto itself: the same
// file under another name fails with code 5 and is left untouched.
bool CopyFile(const std::string& from, const std::string& to, bool keepTime);
// Erases `to` (a missing one is normal), then renames; the rename's code.
// When `from` does not exist nothing is touched and the result is 2.
IoCode ForceRename(const std::string& from, const std::string& to);
// `ForceRename`, or when that fails, a copy with its time and an erase of
// the old name. 0 when the file now has the new name.
IoCode RenameFile(const std::string& from, const std::string& to);
bool EraseFile(const std::string& name);
bool FileExists(const std::string& name);

// The file's modification time as a packed local DOS date-time; false when
// it cannot be read. Setting unpacks it to UTC (the access time becomes now).
bool GetFileDosTime(const std::string& name, std::uint32_t& packed);
bool SetFileDosTime(const std::string& name, std::uint32_t packed);

// Whole small files (prompt and text files) read into memory, and written
// through a work name: "<name>.tmp" is written and renamed over `name`, so
// a failed write never leaves a partial file under the real name. The new
// file gets the permission bits of `modeOf` when given.
IoCode ReadWholeFile(const std::string& name, std::string& data);
IoCode WriteWholeFile(const std::string& name, const std::string& data, const std::string& modeOf = {});

}  // namespace tav
