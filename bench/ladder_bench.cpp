// The whole ladder on a large generated installation, against the copy
// floor of the same tree.
//
//   ladder_bench [--size large|quarter|small] [--runs N | --gates-only] [--dir DIR]
//
// Generates the installation at "1.10 A11" once, then for each run:
//   (a) times tavrin-update on a fresh copy of the tree, from "1.10 A11"
//       to "1.12 A49", and reads its peak resident memory;
//   (b) times the copy floor: `cp -a` of everything the updater reads or
//       rewrites (the tree without the file bases' download directories)
//       plus one status call per listed file (`find -printf '%T@'` over the
//       download directories).
// Prints the median of each, their ratio and the peak memory, then the
// system calls of each gate, counted by the updater's own seam while the
// ladder runs in process on another copy, and what the rollback journal
// kept and copied.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bases/layouts.h"
#include "driver/ladder.h"
#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/os.h"
#include "lib/recfile.h"
#include "tools/sample.h"

namespace fs = std::filesystem;

namespace {

struct Timed {
  double seconds = 0;
  long peakKiB = 0;
  int status = 0;
};

// Runs a command (argv) in `cwd`, with its output thrown away.
Timed RunTimed(const std::vector<std::string>& argv, const std::string& cwd) {
  std::fflush(stdout);  // the child must not write our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Timed t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.peakKiB = usage.ru_maxrss;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return t;
}

Timed Shell(const std::string& command, const std::string& cwd) { return RunTimed({"sh", "-c", command}, cwd); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The download directories named by the file bases of the tree.
std::vector<std::string> DownloadDirs(const std::string& root) {
  std::vector<std::string> dirs;
  const auto& layout = tav::bases::kRecFileBaseDataA37;
  tav::RecordFile f(root + "data/fbases.dat");
  if (f.Open(layout.size) != tav::kOk) return dirs;
  std::vector<std::uint8_t> rec(layout.size);
  while (!f.Eof() && f.ReadRecord(rec.data()) == tav::kOk)
    dirs.push_back(tav::GetStr(rec, layout["Path"].offset, 80));
  return dirs;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

void CopyTree(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  Shell("cp -a " + Quote(from) + " " + Quote(to), ".");
}

// The copy floor: the tree without its download directories, copied, plus
// one status call per file in the download directories.
std::string FloorCommand(const std::string& tree, const std::string& to, const std::vector<std::string>& downloads) {
  std::string top;  // the first component of each download directory ("files")
  for (const std::string& d : downloads) {
    const std::string first = d.substr(0, d.find('/'));
    if (top.find(" " + first + " ") == std::string::npos) top += " " + first + " ";
  }
  std::string cmd = "mkdir -p " + Quote(to) + " && cd " + Quote(tree) + " && for e in * .[!.]*; do case \" " + top +
                    " \" in *\" $e \"*) ;; *) [ -e \"$e\" ] && cp -a \"$e\" " + Quote(to) + "/;; esac; done";
  cmd += " && find";
  for (const std::string& d : downloads) cmd += " " + Quote(tree + "/" + d);
  cmd += " -type f -printf '%T@\\n' > /dev/null";
  return cmd;
}

struct GateCount {
  std::string from;
  tav::os::Counters counters;
  double seconds = 0;
};

// Runs the ladder in process one gate at a time, counting system calls.
std::vector<GateCount> CountGates(const std::string& tree) {
  static const char* kGateStarts[] = {"1.10 A11", "1.12 A3",  "1.12 A19", "1.12 A37", "1.12 A39",
                                      "1.12 A40", "1.12 A44", "1.12 A46", "1.12 A47"};
  std::vector<GateCount> out;
  const fs::path previous = fs::current_path();
  fs::current_path(tree);
  std::string discard;
  for (std::size_t i = 0; i < std::size(kGateStarts); ++i) {
    const std::string stopAt = i + 1 < std::size(kGateStarts) ? kGateStarts[i + 1] : "";
    tav::console::Capture capture;
    tav::os::GetCounters() = {};
    const auto start = std::chrono::steady_clock::now();
    tav::RunUpdaterUntil({}, stopAt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.push_back({kGateStarts[i], tav::os::GetCounters(), seconds});
  }
  fs::current_path(previous);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string size = "large";
  int runs = 3;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) size = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc) base = argv[++i];
    else if (a == "--gates-only") runs = 0;
    else {
      std::fprintf(stderr, "usage: ladder_bench [--size large|quarter|small] [--runs N | --gates-only] [--dir DIR]\n");
      return 2;
    }
  }
  tav::sample::Options options = tav::sample::LargeOptions();
  if (size == "quarter") {
    options.users /= 4;
    options.msgBases /= 4;
    options.fileBases /= 4;
  } else if (size == "small") {
    options = tav::sample::Options{};
  }
  if (base.empty()) {
    char pattern[] = "/tmp/tavrin-bench-XXXXXX";
    base = ::mkdtemp(pattern);
  }
  const std::string tree = base + "/template";
  std::string error;
  tav::sample::Summary summary;
  fs::remove_all(tree);
  const auto genStart = std::chrono::steady_clock::now();
  if (!tav::sample::Generate(tree + "/", options, error, &summary)) {
    std::fprintf(stderr, "cannot generate the installation: %s\n", error.c_str());
    return 1;
  }
  const double genSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count();
  std::printf("installation (%s): %u users, %u message bases, %u file bases x %u files, %u themes x %u files\n",
              size.c_str(), options.users, options.msgBases, options.fileBases, options.filesPerBase, options.themes,
              options.themeFiles);
  std::printf("  %llu files, %.1f MiB, generated in %.2f s\n", static_cast<unsigned long long>(summary.files),
              static_cast<double>(summary.bytes) / (1024.0 * 1024.0), genSeconds);

  const std::vector<std::string> downloads = DownloadDirs(tree + "/");
  std::vector<double> ladder, floor;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string work = base + "/work";
    CopyTree(tree, work);
    Shell("sync", ".");
    const Timed t = RunTimed({TAVRIN_UPDATE_BINARY}, work);
    if (t.status != 0) std::fprintf(stderr, "tavrin-update exited with %d\n", t.status);
    ladder.push_back(t.seconds);
    peak = std::max(peak, t.peakKiB);
    const std::string copy = base + "/floor";
    fs::remove_all(copy);
    Shell("sync", ".");
    floor.push_back(Shell(FloorCommand(tree, copy, downloads), ".").seconds);
    std::printf("  run %d: ladder %.3f s, copy floor %.3f s\n", run + 1, ladder.back(), floor.back());
  }
  if (runs > 0) {
    const double l = Median(ladder), f = Median(floor);
    std::printf("median of %d: ladder %.3f s, copy floor %.3f s, ratio %.2f\n", runs, l, f, l / f);
    std::printf("peak resident memory of tavrin-update: %.1f MiB\n", static_cast<double>(peak) / 1024.0);
  }

  const std::string counted = base + "/counted";
  CopyTree(tree, counted);
  Shell("sync", ".");
  std::printf("system calls per gate (in process, same tree):\n");
  std::printf("  %-9s %8s %9s %9s %9s %9s %9s %9s %9s\n", "gate", "seconds", "total", "opens", "reads", "writes",
              "stats", "syncs", "renames");
  for (const GateCount& g : CountGates(counted)) {
    const auto& c = g.counters;
    std::printf("  %-9s %8.3f %9llu %9llu %9llu %9llu %9llu %9llu %9llu\n", g.from.c_str(), g.seconds,
                static_cast<unsigned long long>(c.Total()), static_cast<unsigned long long>(c.opens),
                static_cast<unsigned long long>(c.reads), static_cast<unsigned long long>(c.writes),
                static_cast<unsigned long long>(c.stats), static_cast<unsigned long long>(c.syncs),
                static_cast<unsigned long long>(c.renames));
  }
  fs::remove_all(counted);
  fs::remove_all(base + "/work");
  fs::remove_all(base + "/floor");
  return 0;
}
