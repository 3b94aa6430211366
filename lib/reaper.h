// Deletion of directory trees the run no longer needs, on worker threads.
//
// What a committed transaction kept (the originals its conversions
// superseded) is only waste once the commit is on the disk. Deleting it
// costs more than making it did where the file system discards freed
// blocks (each erase waits for the device), so the reaper deletes it on a
// few threads while the ladder goes on with the next gate, and the run
// waits for it only at its end.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tav {

class Reaper {
 public:
  explicit Reaper(unsigned workers = 8);
  ~Reaper();  // waits for what was given
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

  // Deletes the directory `dir` and everything below it, without following
  // symbolic links. Nothing else may use the tree any more.
  void Remove(std::string dir);
  // Returns when every tree given so far is deleted, as far as it could be;
  // the worker threads have ended by then.
  void Wait();

 private:
  // A directory to list (no files named), or files of a directory to erase.
  struct Task {
    std::string dir;
    std::vector<std::string> files;
  };
  void Work();
  static void Empty(const std::string& dir, std::vector<Task>& found);
  static void RemoveEmptied(const std::vector<std::string>& emptied);

  const unsigned workers_;
  std::mutex mutex_;
  std::condition_variable wake_;     // work was queued, or the workers are to end
  std::condition_variable drained_;  // the queue is empty and no worker is busy
  std::deque<Task> queue_;           // what is still to be done
  std::vector<std::string> emptied_; // directories with nothing but directories left in them
  unsigned busy_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tav
