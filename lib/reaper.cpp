// The worker threads of the reaper. A worker takes a directory and queues
// its sub-directories and its files, in groups, as tasks of their own; a
// worker that takes a group erases its files. The directories themselves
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
    queue_.push_back(Task{std::move(dir), {}});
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
    Task task = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();

    std::vector<Task> found;
    if (task.files.empty()) {
      Empty(task.dir, found);
    } else {
      for (const std::string& f : task.files) os::detached::Unlink(task.dir + "/" + f);
    }

    lock.lock();
    if (task.files.empty()) emptied_.push_back(task.dir);
    const bool more = !found.empty();
    for (Task& t : found) queue_.push_back(std::move(t));
    --busy_;
    if (more) wake_.notify_all();
    if (busy_ == 0 && queue_.empty()) drained_.notify_all();
  }
}

// Lists `dir` and turns what it holds into tasks: each sub-directory, and
// its files in small groups, so that many files of one directory are
// erased on several threads.
void Reaper::Empty(const std::string& dir, std::vector<Task>& found) {
  constexpr std::size_t kFilesPerTask = 16;
  std::vector<os::DirKind> names;
  os::detached::ListNames(dir, names);  // a tree that is gone has nothing to erase
  Task files{dir, {}};
  for (os::DirKind& n : names) {
    if (n.isDir) {
      found.push_back(Task{dir + "/" + n.name, {}});
      continue;
    }
    files.files.push_back(std::move(n.name));
    if (files.files.size() == kFilesPerTask) {
      found.push_back(std::move(files));
      files = Task{dir, {}};
    }
  }
  if (!files.files.empty()) found.push_back(std::move(files));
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
  for (const auto& level : byDepth) {
    const std::vector<const std::string*>& dirs = level.second;
    ParallelFor(dirs.size(), [&dirs](std::size_t i) { os::detached::RemoveDir(*dirs[i]); });
  }
}

}  // namespace tav
