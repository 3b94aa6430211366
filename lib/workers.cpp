// The helper threads of ParallelFor. One loop runs at a time (the caller
// holds the loop lock); the helpers and the caller take iterations from a
// shared counter, and the caller waits until every taken one is done.
#include "lib/workers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tav {
namespace {

constexpr unsigned kHelpers = 7;
// Below this many iterations per thread, waking a helper costs more than it saves.
constexpr std::size_t kPerThread = 64;

class Pool {
 public:
  Pool() : owner_(::getpid()) {
    for (unsigned i = 0; i < kHelpers; ++i) std::thread(&Pool::Help, this).detach();
  }

  bool UsableHere() const { return ::getpid() == owner_; }

  void Run(std::size_t count, const std::function<void(std::size_t)>& body) {
    std::lock_guard<std::mutex> loop(loopMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      body_ = &body;
      count_ = count;
      next_.store(0);
      active_ = kHelpers;
      ++generation_;
    }
    wake_.notify_all();
    Take(body, count);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return active_ == 0; });
    body_ = nullptr;
  }

 private:
  void Take(const std::function<void(std::size_t)>& body, std::size_t count) {
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) body(i);
  }

  void Help() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      const std::function<void(std::size_t)>* body = body_;
      const std::size_t count = count_;
      lock.unlock();
      Take(*body, count);
      lock.lock();
      if (--active_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_;
  std::mutex loopMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* body_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  unsigned active_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace

namespace {

// Runs the loop on the pool, or alone in a process forked from the one that made it.
void RunLoop(std::size_t count, const std::function<void(std::size_t)>& body) {
  // Never destroyed: the helpers wait for work until the process ends.
  static Pool* const pool = new Pool;
  if (!pool->UsableHere()) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  pool->Run(count, body);
}

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count < 2 * kPerThread) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  RunLoop(count, body);
}

void ParallelForRanges(std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t begin, std::size_t end)>& body) {
  if (grain == 0) grain = 1;
  const std::size_t ranges = (count + grain - 1) / grain;
  if (ranges < 2) {
    if (count > 0) body(0, count);
    return;
  }
  RunLoop(ranges, [&](std::size_t r) { body(r * grain, std::min(count, (r + 1) * grain)); });
}

}  // namespace tav
