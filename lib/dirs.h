// Directories, listings and file dates.
//
// A listing with attribute mask M returns an entry only if each of its
// attribute bits is also in M: directory 16, read-only 1 (owner-write bit
// clear), hidden 2 (name begins with "."). Mask 32 therefore returns plain
// writable visible files only; mask 63 returns everything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

inline constexpr std::uint8_t kAttrReadOnly = 1;
inline constexpr std::uint8_t kAttrHidden = 2;
inline constexpr std::uint8_t kAttrDirectory = 16;
inline constexpr std::uint8_t kMaskFiles = 32;
inline constexpr std::uint8_t kMaskAll = 63;

struct FoundEntry {
  std::string name;
  std::uint8_t attributes = 0;
  std::uint32_t dosTime = 0;  // modification time, packed local DOS date-time
};

// The entries of `directory` (with its trailing separator) that the mask
// lets through, in the order the file system returns them. False when the
// directory cannot be listed.
bool ListDirectory(const std::string& directory, std::uint8_t mask, std::vector<FoundEntry>& out);
// Every entry of `directory` with only its name and whether it is a
// directory: what a listing with mask 63 gives where nothing more is
// wanted, without a status call per entry.
struct NamedEntry {
  std::string name;
  bool isDirectory = false;
};
bool ListEntryKinds(const std::string& directory, std::vector<NamedEntry>& out);
// The one entry `name` if the mask lets it through.
bool FindEntry(const std::string& name, std::uint8_t mask, FoundEntry& out);

bool DirExists(const std::string& name);
bool CreateDirPath(const std::string& path);
// Erases every plain writable visible file of `directory` except `keep`
// (compared without regard to ASCII letter case).
void CleanDirectory(const std::string& directory, const std::string& keep);
bool RemoveDir(const std::string& path);
// The file's local modification time as a second count, 0 when the entry
// is missing, read-only, hidden or a directory.
std::int64_t FileUnixDate(const std::string& name);
// FileUnixDate of each name, with one status call per name as FileUnixDate
// makes, spread over a few threads.
std::vector<std::int64_t> FileUnixDates(const std::vector<std::string>& names);
// The absolute form of `name` with every symbolic link, "." and ".."
// resolved and no trailing separator ("/" for the root); false when it
// cannot be resolved (a missing entry, for one). Two names lead to the same
// place exactly when their resolved forms are equal.
bool ResolvePath(const std::string& name, std::string& resolved);

}  // namespace tav
