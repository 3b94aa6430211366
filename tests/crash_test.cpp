// Crash safety of the updater binary: killed before its k-th change to
// the file system, for every k, and then run again, it must end exactly as
// an uninterrupted run ends; with its k-th write or rename failing, it
// must put the gate back as it was before the gate, say so, and stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "lib/tests/scratch.h"
#include "tests/installation.h"
#include "tests/isolated.h"

namespace tav::test {
namespace {

namespace fs = std::filesystem;

constexpr int kShards = 6;
const std::string kRolledBackLine = "An interrupted conversion was rolled back to the last stored data file version\n";

struct Reference {
  std::map<std::string, std::string> finalTree;
  long changes = 0;                          // changes an uninterrupted run makes
  std::map<std::string, std::string> outputFrom;  // normal run output, by start stamp
};

RunResult RunBoard(const ScratchDir& scratch, const std::string& root, const std::map<std::string, std::string>& env) {
  return RunIsolated(UpdaterBinary(), {}, scratch.Root(), root, env);
}

// What an uninterrupted run from `start` does, computed once per start.
const Reference& ReferenceFor(const std::string& start) {
  static std::map<std::string, Reference> cache;
  auto it = cache.find(start);
  if (it != cache.end()) return it->second;
  Reference ref;
  ScratchDir scratch;
  const std::string root = scratch.Path("bbs/");
  MakeInstallation(root, start);
  const std::string countFile = scratch.Path("count");
  const RunResult run = RunBoard(scratch, root, {{"LD_PRELOAD", FaultLibrary()},
                                                 {"FAULT_COUNT_FILE", countFile},
                                                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  ref.finalTree = TreeOf(root);
  std::ifstream(countFile) >> ref.changes;
  return cache.emplace(start, std::move(ref)).first->second;
}

// The console output of a normal run from `stamp`.
const std::string& NormalOutputFrom(const std::string& stamp) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(stamp);
  if (it != cache.end()) return it->second;
  ScratchDir scratch;
  const std::string root = scratch.Path("bbs/");
  MakeInstallation(root, stamp);
  return cache.emplace(stamp, RunBoard(scratch, root, {}).output).first->second;
}

std::string WithoutRollbackLine(std::string output) {
  const std::size_t at = output.find(kRolledBackLine);
  if (at != std::string::npos) output.erase(at, kRolledBackLine.size());
  return output;
}

struct Case {
  const char* start;
  int shard;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.start << " shard " << c.shard; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string s = info.param.start;
  for (char& c : s)
    if (c == ' ' || c == '.') c = '_';
  return s + "_shard" + std::to_string(info.param.shard);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* start : {"1.10 A11", "1.12 A37", "1.12 A40", "1.12 A46"})
    for (int shard = 0; shard < kShards; ++shard) cases.push_back({start, shard});
  return cases;
}

class KillAtEveryChange : public ::testing::TestWithParam<Case> {};

TEST_P(KillAtEveryChange, TheNextRunEndsAsAnUninterruptedRun) {
  const std::string start = GetParam().start;
  const Reference& ref = ReferenceFor(start);
  ASSERT_GT(ref.changes, 0);
  for (long k = 1 + GetParam().shard; k <= ref.changes; k += kShards) {
    ScratchDir scratch;
    const std::string root = scratch.Path("bbs/");
    MakeInstallation(root, start);
    const RunResult killed = RunBoard(scratch, root, {{"LD_PRELOAD", FaultLibrary()},
                                                      {"FAULT_MODE", "kill"},
                                                      {"FAULT_AT", std::to_string(k)},
                                                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    ASSERT_EQ(killed.status, 128 + 9) << "k=" << k << "\n" << killed.output;
    const std::string stored = StampOf(root);
    const RunResult again = RunBoard(scratch, root, {});
    ASSERT_EQ(again.status, 0) << "k=" << k << "\n" << again.output;
    ASSERT_EQ(TreeDiff(ref.finalTree, TreeOf(root)), "") << "k=" << k;
    ASSERT_EQ(WithoutRollbackLine(again.output), NormalOutputFrom(stored)) << "k=" << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, KillAtEveryChange, ::testing::ValuesIn(AllCases()), CaseName);

class FailAChange : public ::testing::TestWithParam<Case> {};

// A sample of k: the failing write or rename undoes its gate and stops.
TEST_P(FailAChange, TheGateIsPutBackAndTheLadderStops) {
  const std::string start = GetParam().start;
  const Reference& ref = ReferenceFor(start);
  for (long k = 1 + GetParam().shard * 3; k <= ref.changes; k += kShards * 7) {
    ScratchDir scratch;
    const std::string root = scratch.Path("bbs/");
    MakeInstallation(root, start);
    const RunResult failed = RunBoard(scratch, root, {{"LD_PRELOAD", FaultLibrary()},
                                                      {"FAULT_MODE", "fail"},
                                                      {"FAULT_KINDS", "w,r"},
                                                      {"FAULT_AT", std::to_string(k)},
                                                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    if (failed.status == 0) {  // fewer writes and renames than k
      ASSERT_EQ(TreeDiff(ref.finalTree, TreeOf(root)), "") << "k=" << k;
      continue;
    }
    ASSERT_EQ(failed.status, 1) << "k=" << k << "\n" << failed.output;
    const bool undone = failed.output.find("rolled back") != std::string::npos ||
                        failed.output.find("nothing was converted") != std::string::npos;
    ASSERT_TRUE(undone) << "k=" << k << "\n" << failed.output;
    ASSERT_FALSE(fs::exists(root + ".tavrin-journal")) << "k=" << k;
    // The board is exactly as it was when the failed gate began...
    const std::string stored = StampOf(root);
    ScratchDir expected;
    MakeInstallation(expected.Path("bbs/"), stored);
    ASSERT_EQ(TreeDiff(TreeOf(expected.Path("bbs/")), TreeOf(root)), "") << "k=" << k << " at " << stored;
    // ...and a run without the fault finishes the job.
    ASSERT_EQ(RunBoard(scratch, root, {}).status, 0) << "k=" << k;
    ASSERT_EQ(TreeDiff(ref.finalTree, TreeOf(root)), "") << "k=" << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, FailAChange, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace tav::test
