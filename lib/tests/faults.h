// Faults on demand for tests of the error paths.
//
// `RefuseChanges` refuses, through the change observer of lib/os.h, the
// writes, truncations or creations of files whose name ends with a given
// text, so the operation fails before anything reaches the file.
// `FileSizeLimit` caps the size of every file the process writes, so a
// write past the cap fails part-way, as on a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "lib/os.h"

namespace tav::test {

class RefuseChanges final : public os::ChangeObserver {
 public:
  enum What { Modify = 1, Create = 2 };
  RefuseChanges(std::string nameEnd, int what) : end_(std::move(nameEnd)), what_(what) {
    previous_ = os::SetChangeObserver(this);
  }
  ~RefuseChanges() override { os::SetChangeObserver(previous_); }
  RefuseChanges(const RefuseChanges&) = delete;
  RefuseChanges& operator=(const RefuseChanges&) = delete;

  os::Code BeforeModify(const std::string& path) override { return Refuse(path, Modify); }
  os::Code BeforeCreate(const std::string& path) override { return Refuse(path, Create); }
  os::Code BeforeRename(const std::string&, const std::string&) override { return os::kOk; }
  os::Code BeforeUnlink(const std::string&) override { return os::kOk; }
  os::Code BeforeMkdir(const std::string&) override { return os::kOk; }
  os::Code BeforeRmdir(const std::string&) override { return os::kOk; }
  os::Code BeforeSetTimes(const std::string&) override { return os::kOk; }

 private:
  os::Code Refuse(const std::string& path, What what) const {
    const bool match = path.size() >= end_.size() && path.compare(path.size() - end_.size(), end_.size(), end_) == 0;
    return match && (what_ & what) != 0 ? os::kDiskWriteError : os::kOk;
  }

  std::string end_;
  int what_;
  os::ChangeObserver* previous_ = nullptr;
};

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace tav::test
