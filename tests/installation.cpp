/*
 * Builds a board through the sample generator and edits its "tavrin.dat" by reading the whole file
 * into memory, changing one string field and writing everything back. File names are appended
 * directly to `dir`, so it has to end in a slash.
 */
#include "tests/installation.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "lib/bytes.h"
#include "tools/sample.h"

namespace tav::test {
namespace {

std::vector<std::uint8_t> ReadConfig(const std::string& dir) {
  std::ifstream in(dir + "tavrin.dat", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteConfig(const std::string& dir, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(dir + "tavrin.dat", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void MakeInstallation(const std::string& dir, std::string_view revision) {
  sample::Options options;
  options.revision = std::string(revision);
  std::string error;
  // Throws so that a test stops here instead of running on a half-made board.
  if (!sample::Generate(dir, options, error)) throw std::runtime_error("sample installation: " + error);
}

std::string StampOf(const std::string& dir) {
  const std::vector<std::uint8_t> config = ReadConfig(dir);
  // The field takes 9 bytes, a length byte and up to 8 characters; a missing or shorter file gives
  // an empty stamp.
  if (config.size() < 9) return {};
  return GetStr(config, 0, 8);
}

void SetStamp(const std::string& dir, std::string_view stamp) {
  std::vector<std::uint8_t> config = ReadConfig(dir);
  PutStr(config, 0, 8, stamp);
  WriteConfig(dir, config);
}

void SetDataPath(const std::string& dir, std::string_view dataPath) {
  std::vector<std::uint8_t> config = ReadConfig(dir);
  PutStr(config, 98, 80, dataPath);
  WriteConfig(dir, config);
}

}  // namespace tav::test
