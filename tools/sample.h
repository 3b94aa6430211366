// Sample installations: a complete, plausible BBS tree written into a
// directory, for the end-to-end tests, the demonstration and the
// benchmarks.
//
// The tree is written at data revision "1.10 A11", the oldest the updater
// converts, in the record layouts of that revision: "tavrin.dat", the
// users, the message and file bases with their lastread, scan and list
// files, the files the lists name (most of them), the group, event, server
// and theme lists, the old theme directories with their prompt files, the
// default prompt set and "default.bak". An installation at a later
// revision is that tree carried up by the updater's own ladder, stopped
// before the gate that starts at the wanted revision, so it is exactly
// what an interrupted upgrade leaves; "1.12 A43", which no gate writes, is
// the "1.12 A40" tree with that stamp.
//
// Everything follows from the options: the same options give the same
// bytes and the same file times, whatever the clock says. With relative
// paths (the default) the tree can be moved or copied and still works.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav::sample {

inline constexpr std::string_view kWrittenRevision = "1.10 A11";

// The modification time (seconds since 1970, UTC) of the data files and
// directories; the theme files and listed files have times of their own
// between 1996 and 2004, fixed by the seed.
inline constexpr std::int64_t kInstallTime = 1109671200;  // 2005-03-01 10:00:00

struct Options {
  std::uint32_t users = 5;
  std::uint32_t msgBases = 2;
  std::uint32_t fileBases = 2;
  std::uint32_t filesPerBase = 5;   // listed files in each file base
  std::uint32_t themes = 2;
  std::uint32_t themeFiles = 6;     // files of each theme, over its three directories
  std::uint64_t seed = 1;
  bool absolute = false;            // paths in the records start with the tree's absolute path
  std::uint32_t missingPercent = 10;  // listed files left off the disk, rounded to the nearest file
  std::string revision = std::string(kWrittenRevision);
};

// The size the benchmarks convert: 20,000 users, 200 message bases, 200 file
// bases of 1,000 files, 20 themes of 300 files.
Options LargeOptions();

// Whether `revision` is one of the stamps the updater knows.
bool IsKnownRevision(std::string_view revision);

// The number of listed files of one file base left off the disk.
std::uint32_t MissingFilesPerBase(const Options& options);

// The counts of what was written, for the tool's summary line.
struct Summary {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t listedFiles = 0;   // list records of all file bases
  std::uint64_t missingFiles = 0;  // of them, not on the disk
};

// Writes the installation into `dir`, which must be missing or empty.
// False, with `error` saying why, when it could not be written in full.
// For a revision after "1.10 A11" the ladder runs in process: the working
// directory is `dir` while it runs (the updater works in the BBS root) and
// the configuration prefix of lib/prefix.h is left as the run left it, so
// only one generation may run at a time.
bool Generate(const std::string& dir, const Options& options, std::string& error, Summary* summary = nullptr);

// The command line of the tool: DIR and the options (see the tool's
// usage text). False, with `error`, for a line it does not understand.
bool ParseArguments(const std::vector<std::string>& args, std::string& dir, Options& options,
                    std::string& error);

// The tool's usage text.
std::string Usage();

}  // namespace tav::sample
