// The worker threads of the reaper. A worker takes a directory, erases the
// files in it and queues its sub-directories; the directories themselves
// are removed at the end, deepest first, once nothing is left in them.
#include "lib/reaper.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "lib/os.h"
#include "lib/workers.h"

namespace tav {

Reaper::Reaper(unsigned workers) : workers_(workers == 0 ? 1 : workers) {}

Reaper::~Reaper() { Wait(); }

void Reaper::Remove(std::string dir) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(dir));
    if (threads_.empty()) {
      for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back(&Reaper::Work, this);
    }
  }
  wake_.notify_one();
}

void Reaper::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left
    const std::string dir = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();

    std::vector<os::DirKind> names;
    std::vector<std::string> subdirs;
    os::detached::ListNames(dir, names);  // a tree that is gone has nothing to erase
    for (const os::DirKind& n : names) {
      const std::string path = dir + "/" + n.name;
      if (n.isDir) subdirs.push_back(path);
      else os::detached::Unlink(path);
    }

    lock.lock();
    emptied_.push_back(dir);
    const bool more = !subdirs.empty();
    for (std::string& s : subdirs) queue_.push_back(std::move(s));
    --busy_;
    if (more) wake_.notify_all();
    if (busy_ == 0 && queue_.empty()) drained_.notify_all();
  }
}

void Reaper::Wait() {
  std::vector<std::thread> threads;
  std::vector<std::string> emptied;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait(lock, [this] { return busy_ == 0 && queue_.empty(); });
    ending_ = true;
    threads.swap(threads_);
    emptied.swap(emptied_);
  }
  wake_.notify_all();
  for (std::thread& t : threads) t.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = false;
  }
  RemoveEmptied(emptied);
}

// Removes the emptied directories deepest first, each depth on several
// threads at once: a directory goes only after everything below it.
void Reaper::RemoveEmptied(const std::vector<std::string>& emptied) {
  std::map<std::size_t, std::vector<const std::string*>, std::greater<>> byDepth;
  for (const std::string& dir : emptied) {
    const auto depth = static_cast<std::size_t>(std::count(dir.begin(), dir.end(), '/'));
    byDepth[depth].push_back(&dir);
  }
  for (const auto& [depth, dirs] : byDepth) {
    (void)depth;
    ParallelFor(dirs.size(), [&dirs](std::size_t i) { os::detached::RemoveDir(*dirs[i]); });
  }
}

}  // namespace tav
