/*
 * Gives tests a private directory and two guards that change process-wide state, the working
 * directory and the retry sleep, and put it back when destroyed. The file methods prefix the root
 * and use standard streams and filesystem calls, so they do not depend on the library being
 * tested. CountPauses keeps its counter and the saved sleep function in file-level variables, so
 * its objects must not overlap.
 */
#include "lib/tests/scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "lib/recfile.h"

namespace fs = std::filesystem;

namespace tav::test {
namespace {

// Used both to name the directory and to recognise it before removal, so the two uses must agree.
constexpr const char* kPrefix = "tavrin-test-";

std::string TempBase() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, so base is not empty and back() is valid.
  std::string base = (t != nullptr && *t != '\0') ? t : "/tmp";
  if (base.back() != '/') base.push_back('/');
  return base;
}

int g_pauses = 0;
void CountingSleep(unsigned) { ++g_pauses; }
SleepFunction g_savedSleep = nullptr;

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = TempBase() + kPrefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // canonical resolves links in the temporary path and drops any trailing slash; one is added
  // because Path appends names directly.
  root_ = fs::canonical(pattern).string() + "/";
}

ScratchDir::~ScratchDir() {
  // Only ever a directory this class made: <tmp>/tavrin-test-XXXXXX/.
  const fs::path p(root_.substr(0, root_.size() - 1));
  // The slash was cut off above because a path ending in one has an empty filename, which would
  // fail the prefix test. The second condition refuses a directory directly under the file system
  // root.
  if (p.filename().string().rfind(kPrefix, 0) != 0 || p.parent_path() == p.root_path().parent_path()) return;
  // Links are passed over below, since changing permissions would act on their targets, which may
  // lie outside.
  std::error_code ec;
  // Read-only files and directories made by a test must not block the cleanup.
  for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(p, ec);
}

void ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A missing parent directory ends up here too, since the stream then fails to open.
  if (!out) throw std::runtime_error("cannot write " + relative);
}

void ScratchDir::Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
  Write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchDir::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  // A missing file reads as an empty string, so tests that care about the difference also call
  // Exists.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ScratchDir::ReadBytes(const std::string& relative) const {
  const std::string s = Read(relative);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool ScratchDir::Exists(const std::string& relative) const {
  std::error_code ec;
  // The link itself is examined, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(Path(relative), ec));
}

void ScratchDir::MakeDir(const std::string& relative) const { fs::create_directories(Path(relative)); }

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> out;
  const fs::path base(root_);
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().lexically_relative(base).string();
    // is_directory follows links, so the second check keeps a link to a directory from getting a
    // slash.
    if (it->is_directory() && !it->is_symlink()) rel += "/";
    // The journal's contents are deleted on worker threads of their own:
    // the journal is listed, not walked.
    if (it->path().filename() == ".tavrin-journal") it.disable_recursion_pending();
    out.push_back(rel);
  }
  // Directory iteration has no fixed order, and tests compare whole lists.
  std::sort(out.begin(), out.end());
  return out;
}

InDir::InDir(const std::string& dir) : previous_(fs::current_path().string()) { fs::current_path(dir); }
InDir::~InDir() { fs::current_path(previous_); }

CountPauses::CountPauses() {
  g_pauses = 0;
  // SetRetrySleep hands back the function it replaces, which the destructor reinstalls.
  g_savedSleep = SetRetrySleep(&CountingSleep);
}
CountPauses::~CountPauses() { SetRetrySleep(g_savedSleep); }
int CountPauses::Count() { return g_pauses; }
void CountPauses::Reset() { g_pauses = 0; }

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

}  // namespace tav::test
