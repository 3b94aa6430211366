/*
 * Reads and writes the text fields of the prefix at offsets taken from the layout table, and
 * builds data file names from the one instance the whole process shares.
 */
#include "lib/prefix.h"

#include <algorithm>

#include "lib/strings.h"

namespace tav {
namespace {
using prefix_layout::kConfigPrefix;
constexpr std::uint32_t kStamp = kConfigPrefix["VersionStamp"].offset;
constexpr std::uint32_t kSystem = kConfigPrefix["SystemPath"].offset;
constexpr std::uint32_t kData = kConfigPrefix["DataPath"].offset;
// Fixes the offsets at compile time: a table edit that moved a field would stop the build rather
// than misread stored data. The widths 8 and 80 below are literals, so they must be changed
// together with the table.
static_assert(kStamp == 0 && kSystem == 17 && kData == 98);
}  // namespace

std::string ConfigPrefix::VersionStamp() const { return GetStr(bytes, kStamp, 8); }
std::string ConfigPrefix::SystemPath() const { return GetStr(bytes, kSystem, 80); }
std::string ConfigPrefix::DataPath() const { return GetStr(bytes, kData, 80); }
void ConfigPrefix::SetVersionStamp(std::string_view stamp) { PutStr(bytes, kStamp, 8, stamp); }
void ConfigPrefix::SetSystemPath(std::string_view path) { PutStr(bytes, kSystem, 80, path); }
void ConfigPrefix::SetDataPath(std::string_view path) { PutStr(bytes, kData, 80, path); }

std::array<std::uint8_t, 9> ConfigPrefix::StampBytes() const {
  std::array<std::uint8_t, 9> out{};
  std::copy_n(bytes.begin(), 9, out.begin());
  return out;
}

ConfigPrefix& Prefix() {
  static ConfigPrefix prefix;
  return prefix;
}

std::string DataFile(std::string_view name) { return Join({Prefix().DataPath(), name}); }

}  // namespace tav
