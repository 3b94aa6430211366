// The configuration prefix: the first 341 bytes of "tavrin.dat", read by
// the driver at start and held for the whole run. The steps take the data
// directory and the system directory from it. A data file is named by the
// data directory immediately followed by the file name: no separator is
// inserted, the stored directory carries its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/bytes.h"
#include "lib/layout.h"

namespace tav {

inline constexpr std::uint32_t kConfigPrefixSize = 341;

namespace prefix_layout {
using namespace layout;
inline constexpr auto kConfigPrefix = MakeLayout("ConfigPrefix", kConfigPrefixSize, {
    {0, 9, str(8), "VersionStamp"},
    {9, 8, bytes(8), ""},
    {17, 81, str(80), "SystemPath"},
    {98, 81, str(80), "DataPath"},
    {179, 162, bytes(162), ""},
});
}  // namespace prefix_layout

struct ConfigPrefix {
  std::array<std::uint8_t, kConfigPrefixSize> bytes{};

  std::string VersionStamp() const;
  std::string SystemPath() const;
  std::string DataPath() const;
  // Sets the stamp text (cut to 8 characters) in memory.
  void SetVersionStamp(std::string_view stamp);
  void SetSystemPath(std::string_view path);
  void SetDataPath(std::string_view path);
  // The 9 bytes of the stamp field as stored.
  std::array<std::uint8_t, 9> StampBytes() const;
};

// The run's prefix (zero until the driver or a test fills it).
ConfigPrefix& Prefix();

// DataPath followed by `name`, cut to 255 characters.
std::string DataFile(std::string_view name);

}  // namespace tav
