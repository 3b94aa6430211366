// The sample installation: the tree written at 1.10 A11 and the run of the
// updater's ladder that carries it to a later revision.
//
// The values are what a board of that time would hold: distinct user ids
// that are not the record numbers, mixed-case passwords, MM/DD/YY date
// texts and packed DOS dates that are valid, a message base whose default
// overrides the stored scan settings, stored scan settings for every user
// of every base (so no conversion falls back to the clock), tool files in
// one theme directory. Fields the updater only carries or drops hold
// non-zero bytes, so a conversion that loses or shifts one shows.
//
// A later revision R: the tree is written at "1.10 A11", then
// `RunUpdaterUntil` runs the ladder in the tree (the BBS root is the
// working directory) and stops before the gate whose start revision is R,
// with the console captured and thrown away. "1.12 A49" runs the whole
// ladder. "1.12 A43", which no gate writes, is the tree stopped at
// "1.12 A40" with the 9 stamp bytes set to "1.12 A43".
#include "tools/sample.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "driver/ladder.h"
#include "lib/console.h"
#include "lib/prefix.h"
#include "tools/sample_tree.h"

namespace tav::sample {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPathCapacity = 80;  // every path field is a str[80]

// ---- the ladder ------------------------------------------------------------------

bool ReadStamp(const std::string& dir, std::string& stamp) {
  std::ifstream in(dir + "/tavrin.dat", std::ios::binary);
  std::array<char, 9> field{};
  if (!in.read(field.data(), field.size())) return false;
  const std::size_t len = std::min<std::size_t>(static_cast<std::uint8_t>(field[0]), 8);
  stamp.assign(field.data() + 1, len);
  return true;
}

// The stamp field of "tavrin.dat", written as the driver writes it.
bool WriteStamp(const std::string& dir, std::string_view stamp) {
  ConfigPrefix prefix;
  prefix.SetVersionStamp(stamp);
  const std::array<std::uint8_t, 9> field = prefix.StampBytes();
  std::fstream io(dir + "/tavrin.dat", std::ios::binary | std::ios::in | std::ios::out);
  io.write(reinterpret_cast<const char*>(field.data()), field.size());
  io.close();
  return !io.fail();
}

// Runs the updater in `dir` (the BBS root is the working directory) up to
// the gate that starts at `stopAt`; its console lines are kept in `output`.
int RunLadder(const std::string& dir, std::string_view stopAt, std::string& output, std::string& error) {
  std::error_code ec;
  const fs::path previous = fs::current_path(ec);
  if (ec) {
    error = "cannot tell the working directory: " + ec.message();
    return -1;
  }
  fs::current_path(dir, ec);
  if (ec) {
    error = "cannot change to " + dir + ": " + ec.message();
    return -1;
  }
  int status = 0;
  {
    console::Capture capture;
    status = RunUpdaterUntil({}, stopAt);
    output = capture.Text();
  }
  fs::current_path(previous, ec);
  if (ec) {
    error = "cannot change back to " + previous.string() + ": " + ec.message();
    return -1;
  }
  return status;
}

bool BringToRevision(const std::string& dir, const std::string& revision, std::string& error) {
  if (revision == kWrittenRevision) return true;
  // No gate writes "1.12 A43": it is the "1.12 A40" tree under that stamp.
  const bool a43 = revision == "1.12 A43";
  std::string_view stopAt = revision;  // the ladder stops before the gate that starts here
  if (a43) stopAt = "1.12 A40";
  if (revision == kLatestRevision) stopAt = {};
  std::string output;
  const int status = RunLadder(dir, stopAt, output, error);
  if (status < 0) return false;
  std::string stamp;
  if (!ReadStamp(dir, stamp)) {
    error = "cannot read the stamp of " + dir + "/tavrin.dat";
    return false;
  }
  const std::string reached = a43 ? "1.12 A40" : revision;
  if (status != 0 || stamp != reached) {
    error = "the updater stopped at v" + stamp + " (exit status " + IntToStr(status) + ") instead of v" +
            reached + ":\n" + output;
    return false;
  }
  if (a43 && !WriteStamp(dir, revision)) {
    error = "cannot write the stamp of " + dir + "/tavrin.dat";
    return false;
  }
  return true;
}

// ---- the whole tree ----------------------------------------------------------------

bool PrepareDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    error = dir + " is not a directory";
    return false;
  }
  if (!fs::is_empty(dir, ec) || ec) {
    error = dir + " is not empty: the sample goes into a new or empty directory";
    return false;
  }
  return true;
}

bool RootText(const std::string& dir, const Options& o, std::string& root, std::string& error) {
  root.clear();
  if (o.absolute) {
    std::error_code ec;
    root = fs::canonical(dir, ec).string();
    if (ec) {
      error = "cannot resolve " + dir + ": " + ec.message();
      return false;
    }
    if (root.back() != '/') root.push_back('/');
  }
  const std::size_t longest = std::max<std::size_t>(root.size(), 2) + LongestStoredPath(o);
  if (longest > kPathCapacity) {
    error = "the paths below " + root + " need " + IntToStr(static_cast<std::int64_t>(longest)) +
            " characters, more than the " + IntToStr(kPathCapacity) + " of a path field";
    return false;
  }
  return true;
}

bool CheckOptions(const Options& o, std::string& error) {
  if (!IsKnownRevision(o.revision)) {
    error = "unknown revision \"" + o.revision + "\"";
    return false;
  }
  if (o.missingPercent > 100) {
    error = "--missing-percent must lie between 0 and 100";
    return false;
  }
  return true;
}

bool WriteTree(const Installation& at, Summary& summary) {
  TreeWriter& tree = at.tree;
  for (const std::string_view dir : {kDataDir, kMsgDir, kFilesDir}) tree.Dir(std::string(dir));
  WriteConfig(at);
  WriteUsers(at);
  WriteMsgBases(at);
  WriteFileBases(at, summary);
  WriteGroups(at);
  WriteEvents(at);
  WriteServers(at);
  WriteThemes(at);
  tree.SetDirTimes(kInstallTime);
  return tree.Ok();
}

}  // namespace

Options LargeOptions() {
  Options o;
  o.users = 20000;
  o.msgBases = 200;
  o.fileBases = 200;
  o.filesPerBase = 1000;
  o.themes = 20;
  o.themeFiles = 300;
  return o;
}

bool IsKnownRevision(std::string_view revision) {
  return std::find(std::begin(kRevisions), std::end(kRevisions), revision) != std::end(kRevisions);
}

std::uint32_t MissingFilesPerBase(const Options& o) {
  const std::uint64_t share = (std::uint64_t{o.filesPerBase} * std::min(o.missingPercent, 100u) + 50) / 100;
  return static_cast<std::uint32_t>(share);
}

bool Generate(const std::string& dir, const Options& options, std::string& error, Summary* summary) {
  std::string root;
  if (!CheckOptions(options, error) || !PrepareDir(dir, error) || !RootText(dir, options, root, error)) return false;
  TreeWriter tree(dir);
  Summary counts;
  const Installation at{options, root, tree};
  if (!WriteTree(at, counts)) {
    error = tree.Error();
    return false;
  }
  counts.files = tree.FileCount();
  counts.bytes = tree.ByteCount();
  if (summary != nullptr) *summary = counts;
  return BringToRevision(dir, options.revision, error);
}

}  // namespace tav::sample
