#include "lib/workers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tav {
namespace {

// Every index runs exactly once, for loops below and above the size that
// brings in the helpers, and for one loop after another.
TEST(ParallelFor, RunsEveryIterationOnce) {
  for (const std::size_t count : {0u, 1u, 127u, 128u, 1000u, 100000u}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<std::atomic<int>> runs(count);
      ParallelFor(count, [&runs](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "count " << count << ", index " << i;
    }
  }
}

TEST(ParallelFor, SpreadsALargeLoopOverThreads) {
  std::vector<std::thread::id> ran(20000);
  ParallelFor(ran.size(), [&ran](std::size_t i) {
    ran[i] = std::this_thread::get_id();
    std::this_thread::yield();
  });
  std::vector<std::thread::id> distinct;
  for (const std::thread::id& id : ran)
    if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  EXPECT_GT(distinct.size(), 1u);
}

TEST(ParallelForRanges, CoversEveryIterationOnceInRangesOfTheGrain) {
  for (const std::size_t count : {0u, 1u, 255u, 256u, 257u, 10000u}) {
    std::vector<std::atomic<int>> runs(count);
    std::atomic<bool> tooLong{false};
    ParallelForRanges(count, 256, [&](std::size_t begin, std::size_t end) {
      if (end - begin > 256 || begin >= end) tooLong = true;
      for (std::size_t i = begin; i < end; ++i) runs[i].fetch_add(1);
    });
    EXPECT_FALSE(tooLong) << count;
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "count " << count << ", index " << i;
  }
}

// A child forked after the helpers exist has none of them: it runs the
// loop itself instead of waiting for threads it does not have.
TEST(ParallelFor, WorksInAForkedChild) {
  ParallelFor(1000, [](std::size_t) {});  // the helpers exist now
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<int> runs(1000, 0);
    ParallelFor(runs.size(), [&runs](std::size_t i) { ++runs[i]; });
    for (int r : runs)
      if (r != 1) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tav
